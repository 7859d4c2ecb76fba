/*
 * Plays the game's scenes on a test world and checks how one leads to the next: splash to menu,
 * menu through the loading screen to a level, and the immediate loader. The tests that step frames
 * share GameWorld, which puts a scene manager on the engine. The target's name travels between
 * scenes as a string in PlayerState, so tests read or write it there.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_loader.h"

#include "platform/core/scene_manager.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "shell/async_scene_loader.h"
#include "shell/hdk_ui_fade.h"
#include "shell/loading_animation_selector.h"
#include "shell/scene_start_loaders.h"
#include "shell/vant_application.h"
#include "support/test_world.h"

namespace gw {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// The game's own scenes with a scene manager, from a fresh store.
struct GameWorld {
    GameWorld() : manager(kAssets) {
        PlayerState::SetShared(nullptr);
        manager.SetFrameExact(true);
        world.engine().AddSystem(&manager);
    }
    // Members are destroyed in reverse order, manager before world, so the engine has to let go of
    // the manager here, while both still exist.
    ~GameWorld() { world.engine().RemoveSystem(&manager); }
    std::string scene() { return world.scene().name(); }
    test::TestWorld world;
    SceneManager manager;
};

TEST(SceneFlow, StartSceneShowsTheSplashThenTheMainMenuAfterAnimationTimePlusAFifth) {
    GameWorld g;
    g.world.Step();
    ASSERT_EQ(g.scene(), "Splash");
    double shownAt = g.world.engine().time();
    ASSERT_TRUE(g.world.StepUntil([&] { return g.scene() == "MainMenu"; }, 200));
    double after = g.world.engine().time() - shownAt;
    // A scene changes on a frame, so the wait may overshoot by less than one: with frames of 0.02
    // s it must fall between 1.2 and 1.22 s. The 1e-9 absorbs rounding in the summed time.
    EXPECT_GE(after, 1.2 - 1e-9);
    EXPECT_LT(after, 1.2 + g.world.frameTime() + 1e-9);
}

// Presses a button during a frame, as the event system does.
class Presser : public Behaviour {
public:
    Link<Button> button;
    void OnFrame() override {
        if (button) button->Press();
        // Clearing the link makes this a single press; later frames find it null and do nothing.
        button = nullptr;
    }
};

TEST(SceneFlow, LoadLevelGoesThroughTheLoadingScreenForAtLeastASecondEvenFromAPause) {
    // At scale 0 scaled time stands still, so the one-second minimum is measured on unscaledTime,
    // and the scale must be back at 1 once Store is up.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        GameWorld g;
        g.manager.Load("MainMenu");
        g.world.Step();
        g.world.engine().SetTimeScale(scale);
        // The main menu's store button is wired to the scene flow.
        GameObject* store = g.world.scene().FindPath("Canvas/StoreButton");
        ASSERT_NE(store, nullptr);
        g.world.Add<Presser>("Finger").button = store->GetComponent<Button>();
        g.world.Step();
        EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "Store");
        EXPECT_EQ(g.scene(), "GameLoading");
        double enteredAt = g.world.engine().unscaledTime();
        ASSERT_TRUE(g.world.StepUntil([&] { return g.scene() == "Store"; }, 600));
        EXPECT_GE(g.world.engine().unscaledTime() - enteredAt, 1.0);
        EXPECT_FLOAT_EQ(g.world.engine().timeScale(), 1.0f);
    }
}

TEST(SceneFlow, LoadingScreenShowsTheProgressOnLabelBarAndMask) {
    GameWorld g;
    g.manager.Load("MainMenu");
    VANTApplication::LoadLevel("Store");
    ASSERT_EQ(g.scene(), "GameLoading");
    // The pointers below belong to GameLoading, so they are used only until Store takes its place
    // in the last step.
    Scene& s = g.world.scene();
    auto* label = s.FindPath("Canvas/LoadingScreen/Percentage")->GetComponent<Text>();
    auto* bar = s.FindPath("Canvas/LoadingScreen/ProgressBar")->GetComponent<Image>();
    GameObject* mask = s.FindPath("Canvas/LoadingScreen/CaptionMask");
    auto* loader = s.FindPath("SceneLoader")->GetComponent<ASyncSceneLoader>();
    ASSERT_TRUE(label && bar && mask && loader);

    ASSERT_TRUE(g.world.StepUntil([&] { return g.manager.currentAsyncLoad() != nullptr; }, 200));
    EXPECT_EQ(label->text, "0");
    auto op = g.manager.currentAsyncLoad();
    // The limit holds the load at a known point: 0.45 reads as 45 on the label, while bar and mask
    // show what is left, 1 - 0.45 = 0.55.
    op->SetProgressLimit(0.45f);
    g.world.Step(10);
    EXPECT_EQ(label->text, "45");
    EXPECT_NEAR(bar->fillAmount, 0.55f, 1e-6);
    EXPECT_NEAR(mask->transform().localScale().x, 0.55f, 1e-6);
    EXPECT_FLOAT_EQ(mask->transform().localScale().y, 1.0f);

    // At 0.9 the screen reads full and the routine is over, whether or not the load has finished. The
    // scene is built a few objects a frame, so the last stretch takes as many frames as it has objects.
    op->SetProgressLimit(0.9f);
    EXPECT_TRUE(g.world.StepUntil([&] { return label->text == "90"; }, 600));
    g.world.Step();
    // The remainder rule would give 1 - 0.9 = 0.1 here; the finished routine leaves the bar full
    // instead.
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    EXPECT_EQ(loader->runningRoutines(), 0);
    EXPECT_EQ(g.scene(), "GameLoading");

    // No routine is running on the loader any more, so the switch rests on the load operation
    // alone.
    op->SetProgressLimit(1);
    g.world.Step();
    EXPECT_EQ(g.scene(), "Store");
}

TEST(SceneFlow, ImmediateLoaderLoadsTheStoredTargetAndAnEmptyTargetIsRefused) {
    struct Case {
        const char* stored;
        const char* expectedScene;
    };
    for (Case c : {Case{"Store", "Store"}, Case{"", "Empty"}}) {
        SCOPED_TRACE(c.stored);
        GameWorld g;
        g.manager.Load("MainMenu");
        PlayerState::SetString("VANTSceneToLoadName", c.stored);
        // A bare scene replaces the menu, so only the loader added next can bring on Store; when
        // the target is refused, this scene is the one that stays.
        g.world.engine().ActivateScene(std::make_unique<Scene>("Empty"));
        g.world.Add<VANTInGameLoading>("Loader");
        g.world.Step(2);
        EXPECT_EQ(g.scene(), c.expectedScene);
        if (std::string(c.stored).empty()) {
            EXPECT_TRUE(g.world.log().Contains("Cannot load scene \"\": it is not in the build"));
        }
    }
}

TEST(SceneFlow, EverySceneOfTheBuildLoads) {
    test::TestWorld world;
    SceneManager manager(kAssets);
    // Calling front() on an empty list is undefined, and the loop below would pass without loading
    // anything.
    ASSERT_FALSE(manager.buildScenes().empty());
    EXPECT_EQ(manager.buildScenes().front(), "Splash");
    for (const std::string& name : manager.buildScenes()) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(scene_files::LoadScene(kAssets, name));
    }
}

}  // namespace
}  // namespace gw
