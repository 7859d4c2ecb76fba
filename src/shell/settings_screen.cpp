/*
 * Reads and writes the player's settings in the player state store and carries them to the mixer,
 * the renderer and the driving controls of the scene. The screen's buttons for a setting call a
 * GameSettings setter, which stores the value and applies it where something has to change at
 * once; Refresh then redraws the screen from the stored values. SettingsOnLoad applies them again
 * at each scene load, because layout and mirroring change only the objects of one scene. Mirroring
 * is a flip, so it may run only once per loaded scene and once per real change of hand.
 */
#include "shell/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefabs.h"
#include "platform/core/reflect.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/system.h"
#include "platform/haptics/haptics.h"
#include "platform/render/render_settings.h"
#include "platform/storage/player_state.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/vehicle/driving_controls.h"

namespace gw {

namespace {

constexpr float kVolumeStep = 0.1f;
const Color kChosen{0.95f, 0.66f, 0, 1};
const Color kNotChosen{0.33f, 0.43f, 0.48f, 1};

float ReadVolume(const char* key) {
    // A volume never stored must read as full, not as silence. A stored NaN or infinity also gives
    // 1, and the finite test has to come before the clamp, which would let NaN through.
    if (!PlayerState::Shared().HasKey(key)) return 1;
    float v = PlayerState::GetFloat(key);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

// Whole tenths, so repeated steps land on 0 and 1 exactly.
float Step(float v, float by) {
    // A stored 0.72 stepped up becomes 0.82, then 8.2, which rounds to 8 and gives 0.8. The clamp
    // holds the ends, so a step up from 1 stays at 1.
    return std::clamp(std::round((v + by) * 10.0f) / 10.0f, 0.0f, 1.0f);
}

void ShowVolume(float v, Image* fill, Text* value) {
    if (fill) fill->fillAmount = v;
    // Rounded, since a plain cast would show one percent less whenever the product falls just
    // below a whole number.
    if (value) value->SetText(std::to_string(static_cast<int>(std::lround(v * 100))) + "%");
}

// The run's --quality, until the player picks one on the Settings screen.
std::optional<bool> qualityForRun;

void Mark(Image* image, bool chosen) {
    if (image) image->color = chosen ? kChosen : kNotChosen;
}

// Applies the stored settings as each scene starts.
class SettingsOnLoad : public EngineSystem {
public:
    void OnSceneLoaded(Scene& scene) override {
        GameSettings::Apply();
        GameSettings::ApplyControlLayout(scene);
        // A newly loaded scene is taken to be laid out for the right hand, so a single flip is
        // right here.
        if (GameSettings::leftHanded()) GameSettings::MirrorDrivingControls(scene);
    }
};

}  // namespace

REGISTER_SYSTEM(SettingsOnLoad, 320, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    GameSettings::SetQualityForRun(config.highQuality);
    return std::make_unique<SettingsOnLoad>();
});

float GameSettings::effectsVolume() {
    return ReadVolume(kEffectsVolumeKey);
}
float GameSettings::musicVolume() {
    return ReadVolume(kMusicVolumeKey);
}
bool GameSettings::highQuality() {
    // The choice for this run hides the stored one without changing it. In the store, any text
    // other than "Low" counts as high.
    if (qualityForRun) return *qualityForRun;
    return PlayerState::GetString(kQualityKey) != "Low";
}
bool GameSettings::leftHanded() {
    return PlayerState::GetInt(kLeftHandedKey) == 1;
}
bool GameSettings::stickSteering() {
    return PlayerState::GetString(kControlLayoutKey) == "Stick";
}
bool GameSettings::vibration() {
    // The key test tells a player who never chose, for whom vibration is on, from one who stored
    // 0.
    return !PlayerState::Shared().HasKey(kVibrationKey) || PlayerState::GetInt(kVibrationKey) != 0;
}

void GameSettings::SetEffectsVolume(float v) {
    PlayerState::SetFloat(kEffectsVolumeKey, std::clamp(v, 0.0f, 1.0f));
    Apply();
}
void GameSettings::SetMusicVolume(float v) {
    PlayerState::SetFloat(kMusicVolumeKey, std::clamp(v, 0.0f, 1.0f));
    Apply();
}
void GameSettings::SetHighQuality(bool high) {
    // Has to go before Apply, which reads the quality through highQuality(): with the run's value
    // still set, the player's choice would be stored but have no effect.
    qualityForRun.reset();
    PlayerState::SetString(kQualityKey, high ? "High" : "Low");
    Apply();
}
void GameSettings::SetQualityForRun(std::optional<bool> high) {
    qualityForRun = high;  // applied at the next scene load
}
void GameSettings::SetLeftHanded(bool left) {
    // Choosing the hand already in use must stop here, or the flip below would move the controls
    // to the wrong side while the setting stayed the same.
    if (left == leftHanded()) return;
    PlayerState::SetInt(kLeftHandedKey, left ? 1 : 0);
    // With no engine running only the value is stored, and the next scene load does the mirroring.
    if (Engine* e = Engine::TryGet()) MirrorDrivingControls(e->scene());
}

void GameSettings::SetStickSteering(bool stick) {
    // Stored first, because ApplyControlLayout reads the layout back from the store. It sets
    // visibility outright instead of flipping it, so choosing the same layout twice does no harm
    // and needs no check.
    PlayerState::SetString(kControlLayoutKey, stick ? "Stick" : "Buttons");
    if (Engine* e = Engine::TryGet()) ApplyControlLayout(e->scene());
}
void GameSettings::SetVibration(bool on) {
    PlayerState::SetInt(kVibrationKey, on ? 1 : 0);
}

void GameSettings::Vibrate(const std::string& cue, float strength, int milliseconds) {
    if (vibration() && Haptics::available()) Haptics::Play(cue, strength, milliseconds);
}

void GameSettings::Apply() {
    Audio::SetVolumes(effectsVolume(), musicVolume());
    RenderSettings::Quality() = highQuality() ? RenderQuality::High : RenderQuality::Low;
}

namespace {

// Reflects a rect about the vertical middle line of its parent, leaving its size and height alone.
// Anchors 0.7 to 0.9 with pivot 1 and offset -20 become 0.1 to 0.3 with pivot 0 and offset 20. A
// second call brings the first state back, which is how a change back to the right hand works.
void MirrorRect(GameObject& o) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) return;
    // Kept aside because the next line overwrites it. The two anchors trade places, so the minimum
    // stays at or below the maximum.
    const float minX = rt->anchorMin.x;
    rt->anchorMin.x = 1 - rt->anchorMax.x;
    rt->anchorMax.x = 1 - minX;
    rt->pivot.x = 1 - rt->pivot.x;
    rt->anchoredPosition.x = -rt->anchoredPosition.x;
}

// Reflects the object and everything below it, each within its own parent, so the inner parts of a
// hint swap sides too. The controls get MirrorRect alone, which leaves their insides as they are.
void MirrorTree(GameObject& o) {
    MirrorRect(o);
    for (Transform* child : o.transform().children()) MirrorTree(child->gameObject());
}

}  // namespace

void GameSettings::MirrorDrivingControls(Scene& scene) {
    GameObject* controls = scene.FindPath("Canvas/DrivingControls");
    // A scene without these controls, such as a menu, is left untouched, hints included.
    if (!controls) return;
    // Each control moves to the other side as it is: the stick's arrows and the readout keep their order.
    for (Transform* child : controls->transform().children()) MirrorRect(child->gameObject());
    // The first drive's hints follow their controls, arrows and all.
    if (GameObject* hints = scene.FindPath("Canvas/Tutorial/Hints"))
        for (Transform* child : hints->transform().children()) MirrorTree(child->gameObject());
}

void GameSettings::ApplyControlLayout(Scene& scene) {
    GameObject* controls = scene.FindPath("Canvas/DrivingControls");
    if (!controls) return;
    const bool stick = stickSteering();
    for (Transform* child : controls->transform().children()) {
        GameObject& o = child->gameObject();
        if (o.GetComponent<SteeringStick>()) o.SetShown(stick);
        auto* pedal = o.GetComponent<DrivingPedal>();
        // Only the two steering pedals give way to the stick. Pedals for other controls, and
        // children with neither component, keep the visibility they have.
        if (pedal &&
            (pedal->control == DrivingControl::SteerLeft || pedal->control == DrivingControl::SteerRight))
            o.SetShown(!stick);
    }
    // The first drive's hint says how the steering in front of the player works.
    if (GameObject* hint = scene.FindPath("Canvas/Tutorial/Hints/SteerHint/Plate/Text"))
        if (auto* text = hint->GetComponent<Text>()) text->SetText(stick ? "Drag to steer" : "Tap to steer");
}

// Reads each value back through GameSettings instead of keeping copies, so the screen shows what
// is really in force, clamped volumes and the run's quality included. Each setting handler below
// therefore stores first and refreshes after; the other way round, the old value would stay on
// screen.
void SettingsScreen::Refresh() {
    ShowVolume(GameSettings::effectsVolume(), effectsFill.get(), effectsValue.get());
    ShowVolume(GameSettings::musicVolume(), musicFill.get(), musicValue.get());
    const bool high = GameSettings::highQuality(), left = GameSettings::leftHanded();
    Mark(lowButton.get(), !high);
    Mark(highButton.get(), high);
    Mark(rightHandButton.get(), !left);
    Mark(leftHandButton.get(), left);
    const bool stick = GameSettings::stickSteering(), vibration = GameSettings::vibration();
    Mark(buttonsLayoutButton.get(), !stick);
    Mark(stickLayoutButton.get(), stick);
    // No switch that does nothing: without a vibration device the row only says so.
    const bool device = Haptics::available();
    if (GameObject* g = vibrationSwitch.get()) g->SetShown(device);
    if (GameObject* g = noVibrationNote.get()) g->SetShown(!device);
    Mark(vibrationOffButton.get(), !vibration);
    Mark(vibrationOnButton.get(), vibration);
}

void SettingsScreen::EffectsDown() {
    GameSettings::SetEffectsVolume(Step(GameSettings::effectsVolume(), -kVolumeStep));
    Refresh();
}
void SettingsScreen::EffectsUp() {
    GameSettings::SetEffectsVolume(Step(GameSettings::effectsVolume(), kVolumeStep));
    Refresh();
}
void SettingsScreen::MusicDown() {
    GameSettings::SetMusicVolume(Step(GameSettings::musicVolume(), -kVolumeStep));
    Refresh();
}
void SettingsScreen::MusicUp() {
    GameSettings::SetMusicVolume(Step(GameSettings::musicVolume(), kVolumeStep));
    Refresh();
}
// Picking a level ends the run's own quality, even if it is the level already in force.
void SettingsScreen::SetLowQuality() {
    GameSettings::SetHighQuality(false);
    Refresh();
}
void SettingsScreen::SetHighQuality() {
    GameSettings::SetHighQuality(true);
    Refresh();
}
void SettingsScreen::SetRightHanded() {
    GameSettings::SetLeftHanded(false);
    Refresh();
}
void SettingsScreen::SetLeftHanded() {
    GameSettings::SetLeftHanded(true);
    Refresh();
}
void SettingsScreen::SetButtonsLayout() {
    GameSettings::SetStickSteering(false);
    Refresh();
}
void SettingsScreen::SetStickLayout() {
    GameSettings::SetStickSteering(true);
    Refresh();
}
void SettingsScreen::SetVibrationOff() {
    GameSettings::SetVibration(false);
    Refresh();
}
void SettingsScreen::SetVibrationOn() {
    // Vibration has to be stored as on before the sample rumble, since Vibrate checks the stored
    // choice and would otherwise stay still.
    GameSettings::SetVibration(true);
    // A taste of it, so the player feels what was switched on.
    GameSettings::Vibrate("settings", 0.5f, 150);
    Refresh();
}
void SettingsScreen::Close() {
    // Destroys the screen instead of hiding it, so the opener makes a new one next time and that
    // one fills itself in when enabled.
    gameObject().scene().Destroy(&gameObject());
}

bool SettingsScreen::CloseOpen(Scene& scene) {
    bool closed = false;
    for (SettingsScreen* open : scene.FindAll<SettingsScreen>()) {
        // A screen already destroyed does not count, so a back press with no live screen left
        // returns false and stays free for whatever is under it.
        if (open->destroyed()) continue;
        open->Close();
        closed = true;
    }
    if (closed) log::Info("Back key closes the settings screen");
    return closed;
}

void SettingsOpener::Open() {
    Scene& scene = gameObject().scene();
    if (!scene.FindAll<SettingsScreen>().empty()) return;
    if (!Prefabs::Instantiate(prefab)) log::Error("Settings screen {} could not be opened", prefab);
}

REGISTER_COMPONENT(SettingsScreen, effectsFill, effectsValue, musicFill, musicValue, lowButton, highButton,
                   rightHandButton, leftHandButton, buttonsLayoutButton, stickLayoutButton, vibrationSwitch,
                   vibrationOffButton, vibrationOnButton, noVibrationNote);
REGISTER_METHODS(SettingsScreen, EffectsDown, EffectsUp, MusicDown, MusicUp, SetLowQuality, SetHighQuality,
                 SetRightHanded, SetLeftHanded, SetButtonsLayout, SetStickLayout, SetVibrationOff,
                 SetVibrationOn, Close);
REGISTER_COMPONENT(SettingsOpener, prefab);
REGISTER_METHODS(SettingsOpener, Open);

}  // namespace gw
