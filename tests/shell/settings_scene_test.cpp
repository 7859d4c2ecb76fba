// The settings screen from the main menu and the pause screen: what it stores, what it applies, and the
// left-handed layout at the next scene load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_settings.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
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
// the others.
TEST_F(SettingsScene, FitsEveryScreenShape) {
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
        EXPECT_EQ(rects.size(), 9u);
    }
    UiScreen::Reset();
}

}  // namespace
}  // namespace gw
