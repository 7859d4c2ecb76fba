#pragma once
// The player's settings: effects and music volume, graphics quality, the driving control layout (steer
// buttons or a steering stick; left-handed swap) and vibration, kept in the player state store and applied
// at every scene load. A fresh install plays at full volume on the high quality level with steer buttons,
// the pedals on the right and vibration on where the device has it.
//
// The settings screen is the SettingsPanel prefab, opened over the current screen by a SettingsOpener
// button (the main menu's and the pause screen's).
#include <optional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gw {

class Scene;

struct GameSettings {
    static constexpr const char* kEffectsVolumeKey = "SettingsEffectsVolume";
    static constexpr const char* kMusicVolumeKey = "SettingsMusicVolume";
    static constexpr const char* kQualityKey = "SettingsGraphicsQuality";  // "Low" or "High"
    static constexpr const char* kLeftHandedKey = "SettingsLeftHanded";
    static constexpr const char* kControlLayoutKey = "SettingsControlLayout";  // "Buttons" or "Stick"
    static constexpr const char* kVibrationKey = "SettingsVibration";          // 1 on, 0 off; absent: on

    static float effectsVolume();
    static float musicVolume();
    static bool highQuality();
    static bool leftHanded();
    static bool stickSteering();
    // The player's choice; rumbles play only where the device also has vibration (Haptics::available()).
    static bool vibration();
    static void SetEffectsVolume(float v);
    static void SetMusicVolume(float v);
    static void SetHighQuality(bool high);
    // A quality for this run only (--quality), over the stored one and not stored, until the player picks
    // one on the Settings screen; nullopt goes back to the stored one. Takes effect at the next scene load.
    static void SetQualityForRun(std::optional<bool> high);
    static void SetLeftHanded(bool left);
    static void SetStickSteering(bool stick);
    static void SetVibration(bool on);
    // Volumes to the mixer and the quality to the renderer.
    static void Apply();
    // Mirrors the driving controls of the scene's HUD left to right (called at load when left-handed,
    // and on each change of hand).
    static void MirrorDrivingControls(Scene& scene);
    // Shows the steering stick or the two steer buttons of the scene's HUD, by the stored layout (called at
    // load and on each change of layout).
    static void ApplyControlLayout(Scene& scene);
    // A short rumble for a moment of play, when vibration is on and the device has it.
    static void Vibrate(const std::string& cue, float strength, int milliseconds);
};

class SettingsScreen : public Behaviour {
public:
    Link<Image> effectsFill;
    Link<Text> effectsValue;
    Link<Image> musicFill;
    Link<Text> musicValue;
    Link<Image> lowButton;
    Link<Image> highButton;
    Link<Image> rightHandButton;
    Link<Image> leftHandButton;
    Link<Image> buttonsLayoutButton;
    Link<Image> stickLayoutButton;
    // The vibration switch, shown where the device has vibration; the note in its place where it has none.
    Link<GameObject> vibrationSwitch;
    Link<Image> vibrationOffButton;
    Link<Image> vibrationOnButton;
    Link<GameObject> noVibrationNote;

    void OnEnable() override { Refresh(); }
    void Refresh();

    void EffectsDown();
    void EffectsUp();
    void MusicDown();
    void MusicUp();
    void SetLowQuality();
    void SetHighQuality();
    void SetRightHanded();
    void SetLeftHanded();
    void SetButtonsLayout();
    void SetStickLayout();
    void SetVibrationOff();
    void SetVibrationOn();
    void Close();

    // The back key's first say: an open settings screen in the scene closes (true), and nothing under it
    // reacts to that press.
    static bool CloseOpen(Scene& scene);
};

class SettingsOpener : public Behaviour {
public:
    std::string prefab = "SettingsPanel";
    // Opens the settings over everything else (once: a second press while open does nothing).
    void Open();
};

}  // namespace gw
