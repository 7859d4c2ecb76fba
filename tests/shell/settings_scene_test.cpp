// The settings screen from the main menu and the pause screen: what it stores, what it applies, and the
// left-handed layout at the next scene load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_manager.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_settings.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/settings_screen.h"
#include "support/test_world.h"

namespace gw {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

struct SettingsScene : ::testing::Test {
    test::TestWorld world{1.0 / 60.0};
    InputSystem input;
    EventSystem events;
    PhysicsWorld physics{world.engine()};
    SceneManager manager{kAssets};
    std::unique_ptr<EngineSystem> onLoad;

    void SetUp() override {
        PlayerState::SetShared(nullptr);
        Audio::Reset();
        Haptics::Reset();
        RenderSettings::Quality() = RenderQuality::High;
        for (auto& r : SystemRegistry::All())
            if (r.name == "SettingsOnLoad") onLoad = r.factory(RunConfig{});
        ASSERT_TRUE(onLoad);
        manager.SetFrameExact(true);
        world.engine().AddSystem(&input);
        world.engine().AddSystem(&events);
        world.engine().AddSystem(onLoad.get());
        world.engine().AddSystem(&manager);
    }
    void TearDown() override {
        world.engine().RemoveSystem(&manager);
        world.engine().RemoveSystem(onLoad.get());
        world.engine().RemoveSystem(&events);
        world.engine().RemoveSystem(&input);
        RenderSettings::Quality() = RenderQuality::High;
        Audio::Reset();
        Haptics::Reset();
    }
    void Open(const std::string& name) {
        manager.Load(name);
        world.Step(3);
        ASSERT_EQ(world.scene().name(), name);
    }
    void Press(const std::string& path) {
        GameObject* g = world.scene().FindPath(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_NE(g->GetComponent<Button>(), nullptr) << path;
        EXPECT_TRUE(g->GetComponent<Button>()->IsInteractable()) << path;
        g->GetComponent<Button>()->Press();
        world.Step();
    }
    bool Shown(const std::string& path) {
        GameObject* g = world.scene().FindPath(path);
        return g && g->shownInHierarchy();
    }
    // The settings screen marks the chosen button of a pair in its highlight colour.
    bool Chosen(const std::string& path) {
        GameObject* g = world.scene().FindPath(path);
        auto* image = g ? g->GetComponent<Image>() : nullptr;
        return image && image->color.r > 0.9f;
    }
    std::string Text(const std::string& path) {
        GameObject* g = world.scene().FindPath(path);
        return g && g->GetComponent<gw::Text>() ? g->GetComponent<gw::Text>()->text : "<none>";
    }
};

TEST_F(SettingsScene, MainMenuSettingsAreStoredAndApplied) {
    Open("MainMenu");
    // A fresh install: full volume, high quality, pedals on the right.
    EXPECT_TRUE(GameSettings::highQuality());
    EXPECT_FALSE(GameSettings::leftHanded());
    Press("Canvas/SettingsButton");
    ASSERT_NE(world.scene().FindPath("SettingsPanel"), nullptr);
    Press("Canvas/SettingsButton");  // a second press opens no second panel
    EXPECT_EQ(world.scene().FindAll<SettingsScreen>().size(), 1u);
    EXPECT_EQ(Text("SettingsPanel/Panel/EffectsBar/Value"), "100%");

    for (int i = 0; i < 3; ++i) Press("SettingsPanel/Panel/EffectsDown");
    Press("SettingsPanel/Panel/MusicUp");                                 // already full
    for (int i = 0; i < 12; ++i) Press("SettingsPanel/Panel/MusicDown");  // stops at zero
    EXPECT_EQ(Text("SettingsPanel/Panel/EffectsBar/Value"), "70%");
    EXPECT_EQ(Text("SettingsPanel/Panel/MusicBar/Value"), "0%");
    EXPECT_FLOAT_EQ(PlayerState::GetFloat(GameSettings::kEffectsVolumeKey), 0.7f);
    EXPECT_FLOAT_EQ(Audio::mixer().effectsVolume, 0.7f);
    EXPECT_FLOAT_EQ(Audio::mixer().musicVolume, 0);

    Press("SettingsPanel/Panel/LowQuality");
    EXPECT_EQ(PlayerState::GetString(GameSettings::kQualityKey), "Low");
    EXPECT_EQ(RenderSettings::Quality(), RenderQuality::Low);
    Press("SettingsPanel/Panel/LeftHanded");
    EXPECT_TRUE(GameSettings::leftHanded());
    Press("SettingsPanel/Panel/DoneButton");
    EXPECT_EQ(world.scene().FindPath("SettingsPanel"), nullptr);

    // The next scene starts with what was stored, whatever the mixer and renderer were left at.
    Audio::Reset();
    RenderSettings::Quality() = RenderQuality::High;
    Open("Gameplay");
    EXPECT_FLOAT_EQ(Audio::mixer().effectsVolume, 0.7f);
    EXPECT_EQ(RenderSettings::Quality(), RenderQuality::Low);
    // Left-handed: the pedals sit on the left half of the screen, the steering buttons on the right.
    auto centreX = [&](const char* path) {
        GameObject* g = world.scene().FindPath(path);
        return g ? g->GetComponent<RectTransform>()->screenRect().center().x : -1.0f;
    };
    EXPECT_LT(centreX("Canvas/DrivingControls/Throttle"), centreX("Canvas/DrivingControls/SteerLeft"));

    // From the pause screen: back to the right hand, and the controls go back at once.
    Press("Canvas/PauseButton");
    Press("Screens/PauseScreen/SettingsButton");
    ASSERT_NE(world.scene().FindPath("SettingsPanel"), nullptr);
    Press("SettingsPanel/Panel/RightHanded");
    EXPECT_GT(centreX("Canvas/DrivingControls/Throttle"), centreX("Canvas/DrivingControls/SteerLeft"));
    Press("SettingsPanel/Panel/DoneButton");
    EXPECT_EQ(world.scene().FindPath("SettingsPanel"), nullptr);
}

// The back key closes the settings screen first, in the main menu and over the pause screen; only the next
// press reaches the exit dialog.
TEST_F(SettingsScene, BackKeyClosesTheSettingsScreenBeforeAnythingUnderIt) {
    auto back = [&] {
        input.Push(InputEvent::KeyDown(Key::Escape));
        world.Step();
        input.Push(InputEvent::KeyUp(Key::Escape));
        world.Step();
    };
    struct Case {
        const char* scene;
        std::vector<const char*> opening;
        const char* dialog;
        const char* stillShown;
    };
    for (const Case& c : {Case{"MainMenu", {"Canvas/SettingsButton"}, "MainMenuExitDialog", "Canvas/SettingsButton"},
                          Case{"Gameplay", {"Canvas/PauseButton", "Screens/PauseScreen/SettingsButton"},
                               "GameplayExitDialog", "Screens/PauseScreen"}}) {
        SCOPED_TRACE(c.scene);
        Open(c.scene);
        for (const char* p : c.opening) Press(p);
        ASSERT_EQ(world.scene().FindAll<SettingsScreen>().size(), 1u);
        const float scale = Time::timeScale();
        back();
        EXPECT_TRUE(world.scene().FindAll<SettingsScreen>().empty()) << "settings closed";
        EXPECT_EQ(EventSystem::ShownAtPath(c.dialog), nullptr) << "no exit dialog under them";
        EXPECT_TRUE(Shown(c.stillShown));
        EXPECT_FLOAT_EQ(Time::timeScale(), scale);
        back();
        EXPECT_NE(EventSystem::ShownAtPath(c.dialog), nullptr) << "the next press offers to leave";
        back();
    }
}

// The steering layout and vibration: stored, read back after a scene reload, applied to the driving
// controls at load and at once from the pause screen.
TEST_F(SettingsScene, SteeringAndVibrationAreStoredAndReadBackAfterAReload) {
    Haptics::UseTestDevice(true);
    Open("MainMenu");
    // A fresh install: steer buttons, vibration on.
    EXPECT_FALSE(GameSettings::stickSteering());
    EXPECT_TRUE(GameSettings::vibration());
    Press("Canvas/SettingsButton");
    EXPECT_TRUE(Chosen("SettingsPanel/Panel/ButtonsLayout"));
    EXPECT_FALSE(Chosen("SettingsPanel/Panel/StickLayout"));
    EXPECT_TRUE(Shown("SettingsPanel/Panel/VibrationSwitch"));
    EXPECT_FALSE(Shown("SettingsPanel/Panel/NoVibration"));
    EXPECT_TRUE(Chosen("SettingsPanel/Panel/VibrationSwitch/VibrationOn"));
    Press("SettingsPanel/Panel/StickLayout");
    Press("SettingsPanel/Panel/VibrationSwitch/VibrationOff");
    EXPECT_EQ(PlayerState::GetString(GameSettings::kControlLayoutKey), "Stick");
    EXPECT_EQ(PlayerState::GetInt(GameSettings::kVibrationKey), 0);
    EXPECT_TRUE(Chosen("SettingsPanel/Panel/StickLayout"));
    EXPECT_TRUE(Chosen("SettingsPanel/Panel/VibrationSwitch/VibrationOff"));
    Press("SettingsPanel/Panel/DoneButton");

    // The gameplay scene starts with the stick in the steer buttons' place.
    Open("Gameplay");
    EXPECT_TRUE(Shown("Canvas/DrivingControls/SteerStick"));
    EXPECT_FALSE(Shown("Canvas/DrivingControls/SteerLeft"));
    EXPECT_FALSE(Shown("Canvas/DrivingControls/SteerRight"));
    EXPECT_EQ(Text("Canvas/Tutorial/Hints/SteerHint/Plate/Text"), "Drag to steer");

    // Back in the menu the screen shows what was stored; switching vibration on gives a taste of it.
    Open("MainMenu");
    Press("Canvas/SettingsButton");
    EXPECT_TRUE(Chosen("SettingsPanel/Panel/StickLayout"));
    EXPECT_FALSE(Chosen("SettingsPanel/Panel/ButtonsLayout"));
    EXPECT_TRUE(Chosen("SettingsPanel/Panel/VibrationSwitch/VibrationOff"));
    EXPECT_TRUE(Haptics::state().played.empty());
    Press("SettingsPanel/Panel/VibrationSwitch/VibrationOn");
    EXPECT_EQ(PlayerState::GetInt(GameSettings::kVibrationKey), 1);
    ASSERT_EQ(Haptics::state().played.size(), 1u);
    EXPECT_EQ(Haptics::state().played[0].cue, "settings");
    Press("SettingsPanel/Panel/DoneButton");

    // From the pause screen the buttons come back at once.
    Open("Gameplay");
    Press("Canvas/PauseButton");
    Press("Screens/PauseScreen/SettingsButton");
    Press("SettingsPanel/Panel/ButtonsLayout");
    EXPECT_FALSE(Shown("Canvas/DrivingControls/SteerStick"));
    EXPECT_TRUE(Shown("Canvas/DrivingControls/SteerLeft"));
    EXPECT_TRUE(Shown("Canvas/DrivingControls/SteerRight"));
    EXPECT_EQ(Text("Canvas/Tutorial/Hints/SteerHint/Plate/Text"), "Tap to steer");
    EXPECT_EQ(PlayerState::GetString(GameSettings::kControlLayoutKey), "Buttons");
}

// Without a vibration device the row says so, greyed, and offers no switch; a rumble goes nowhere.
TEST_F(SettingsScene, NoVibrationDeviceShowsANoteAndNoSwitch) {
    Open("MainMenu");
    Press("Canvas/SettingsButton");
    EXPECT_FALSE(Shown("SettingsPanel/Panel/VibrationSwitch"));
    EXPECT_FALSE(Shown("SettingsPanel/Panel/VibrationSwitch/VibrationOn"));
    EXPECT_TRUE(Shown("SettingsPanel/Panel/NoVibration"));
    EXPECT_EQ(Text("SettingsPanel/Panel/NoVibration"), "Vibration: not on this device");
    GameSettings::Vibrate("collision", 1, 100);
    EXPECT_FALSE(Haptics::state().device);
    EXPECT_TRUE(Haptics::state().played.empty());
}

// With a device, a rumble is kept within 0..1 and 2 s, one of nothing is dropped, and the switch turned
// off plays none.
TEST_F(SettingsScene, RumblesStayInRangeAndFollowTheSwitch) {
    Haptics::UseTestDevice(true);
    struct Case {
        float strength;
        int milliseconds;
        bool played;
        float playedStrength;
        int playedMilliseconds;
    };
    for (Case c : {Case{0.4f, 120, true, 0.4f, 120}, Case{3, 9000, true, 1, 2000},
                   Case{std::numeric_limits<float>::quiet_NaN(), 100, false, 0, 0},
                   Case{-1, 100, false, 0, 0}, Case{0.5f, 0, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.strength) + " " + std::to_string(c.milliseconds));
        Haptics::Reset();
        Haptics::UseTestDevice(true);
        GameSettings::Vibrate("knock", c.strength, c.milliseconds);
        const auto played = Haptics::state().played;
        ASSERT_EQ(played.size(), c.played ? 1u : 0u);
        if (!c.played) continue;
        EXPECT_EQ(played[0].cue, "knock");
        EXPECT_FLOAT_EQ(played[0].strength, c.playedStrength);
        EXPECT_EQ(played[0].milliseconds, c.playedMilliseconds);
    }
    Haptics::Reset();
    Haptics::UseTestDevice(true);
    GameSettings::SetVibration(false);
    GameSettings::Vibrate("knock", 1, 100);
    EXPECT_TRUE(Haptics::state().played.empty());
    GameSettings::SetVibration(true);
    GameSettings::Vibrate("knock", 1, 100);
    EXPECT_EQ(Haptics::state().played.size(), 1u);
}

// --quality sets the run's quality over the stored one without storing it, until the player picks one on
// the Settings screen.
TEST_F(SettingsScene, RunQualityHoldsUntilThePlayerChooses) {
    PlayerState::SetString(GameSettings::kQualityKey, "High");
    GameSettings::SetQualityForRun(false);
    Open("MainMenu");
    EXPECT_EQ(RenderSettings::Quality(), RenderQuality::Low);
    EXPECT_FALSE(GameSettings::highQuality());
    EXPECT_EQ(PlayerState::GetString(GameSettings::kQualityKey), "High");
    Press("Canvas/SettingsButton");
    Press("SettingsPanel/Panel/HighQuality");
    EXPECT_EQ(RenderSettings::Quality(), RenderQuality::High);
    Press("SettingsPanel/Panel/DoneButton");
    Open("Gameplay");
    EXPECT_EQ(RenderSettings::Quality(), RenderQuality::High);
    EXPECT_EQ(PlayerState::GetString(GameSettings::kQualityKey), "High");
}

// At the four phone shapes every control of the settings screen is on screen, thumb-sized, and clear of
// the others, with and without the vibration switch.
TEST_F(SettingsScene, FitsEveryScreenShape) {
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "vibration device" : "no vibration device");
        Haptics::UseTestDevice(device);
        Open("MainMenu");
        Press("Canvas/SettingsButton");
        GameObject* panel = world.scene().FindPath("SettingsPanel");
        ASSERT_NE(panel, nullptr);
        for (Vec2 size : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{2400, 1080}, Vec2{1024, 768}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                         std::to_string(static_cast<int>(size.y)));
            UiScreen::SetSize(size);
            std::vector<Rect> rects;
            for (Button* b : world.scene().FindAll<Button>()) {
                if (!b->isActiveAndEnabled()) continue;
                bool inPanel = false;
                for (const Transform* t = &b->transform(); t; t = t->parent())
                    inPanel = inPanel || &t->gameObject() == panel;
                if (!inPanel) continue;
                Rect r = b->gameObject().GetComponent<RectTransform>()->screenRect();
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.xMax(), size.x);
                EXPECT_LE(r.y + r.height, size.y);
                EXPECT_GE(std::min(r.width, r.height), 44) << b->gameObject().name();
                for (const Rect& o : rects) {
                    Rect cut = r.Intersect(o);
                    EXPECT_FALSE(cut.width > 0.5f && cut.height > 0.5f) << b->gameObject().name();
                }
                rects.push_back(r);
            }
            // Volumes, quality, hand, steering and Done; the vibration pair only with a device.
            EXPECT_EQ(rects.size(), device ? 13u : 11u);
        }
        UiScreen::Reset();
    }
}

}  // namespace
}  // namespace gw
