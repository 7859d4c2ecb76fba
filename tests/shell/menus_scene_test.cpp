/*
 * Drives the menu scenes without a display: each test opens a scene, presses buttons or the back
 * key, steps the engine and looks at the scene, the log and the stored player state. Open loads a
 * scene directly, while ArriveAt waits for a change that the game started itself. Layout tests set
 * a screen size and compare the rectangles of the parts in pixels. Screen sizes and several
 * settings are shared by the whole process, so the fixture or the test puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ad_initializer_fixture.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/daily_reward_dialogue_handler.h"
#include "progression/daily_rewards_handler.h"
#include "platform/ui/canvas_group.h"
#include "settings/vant_gameplay_settings.h"
#include "shell/exit_dialogs.h"
#include "shell/level_tile_highlight.h"
#include "shell/popup_queue.h"
#include "shell/reward_ladder_fit.h"
#include "shell/vant_application.h"

namespace gw::test {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// The game's menu scenes from a fresh install, with the back key at hand.
class MenuScene : public AdsTest {
protected:
    MenuScene() : AdsTest(1.0 / 60.0), manager(kAssets) {
        // These values are static and outlive a single test. Without the reset, the menu count or
        // the reward state of an earlier test would change which pop-ups appear in this one.
        VANTGameplaySettings::SetShared(nullptr);
        VANTApplication::MainMenuDisplayCount = 0;
        DailyRewardsHandler::ResetProcessState();
        manager.SetFrameExact(true);
        world.engine().AddSystem(&input);
        world.engine().AddSystem(&manager);
    }
    ~MenuScene() override {
        // The engine was given the addresses of two members of this fixture, so they are taken out
        // here, before the members are destroyed. The order is the reverse of the constructor's.
        world.engine().RemoveSystem(&manager);
        world.engine().RemoveSystem(&input);
        VANTGameplaySettings::SetShared(nullptr);
    }
    std::string scene() { return world.scene().name(); }
    // A failed ASSERT in this helper leaves just the helper. The calling test records the failure
    // but runs on.
    void Open(const std::string& name) {
        manager.Load(name);
        world.Step(3);
        ASSERT_EQ(scene(), name);
    }
    // Press and release each get a step of their own, so two frames have passed when this returns.
    // A second call is then seen as a new press and not as the key still being held.
    void Escape() {
        input.Push(InputEvent::KeyDown(Key::Escape));
        world.Step();
        input.Push(InputEvent::KeyUp(Key::Escape));
        world.Step();
    }
    // Steps until the named scene is active, having passed through the loading scene or not.
    bool ArriveAt(const std::string& name, bool* viaLoading = nullptr) {
        bool loading = false;
        bool ok = world.StepUntil(
            [&] {
                // The loading scene is gone by the time the target is reached, so the flag must
                // hold on to having seen it at any step along the way.
                loading = loading || scene() == "GameLoading";
                return scene() == name;
            },
            900);
        // Written on failure too, so a caller can tell whether the loading scene was reached even
        // when the target was not.
        if (viaLoading) *viaLoading = loading;
        return ok;
    }
    // The shown object at path (a live dialog copy rather than its hidden template of the same name).
    GameObject* Shown(const std::string& path) { return EventSystem::ShownAtPath(path); }
    // Presses the button component itself instead of sending a pointer event through the input
    // system. The object is looked up by path whether or not it is visible; use Shown to check
    // visibility.
    void Press(const std::string& path) {
        GameObject* g = world.scene().FindPath(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_NE(g->GetComponent<Button>(), nullptr) << path;
        g->GetComponent<Button>()->Press();
    }

    InputSystem input;
    SceneManager manager;
};

// At the four phone shapes the main menu's title lines, balance and buttons each keep their own space (the
// subtitle ran into Play on a wide phone).
TEST_F(MenuScene, MainMenuFitsEveryScreenShape) {
    Open("MainMenu");
    for (Vec2 size : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{2400, 1080}, Vec2{1024, 768}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        UiScreen::SetSize(size);
        std::vector<std::pair<std::string, Rect>> parts;
        for (const char* path : {"Canvas/Title", "Canvas/Subtitle", "Canvas/Balance"})
            if (GameObject* g = world.scene().FindPath(path))
                parts.emplace_back(path, g->GetComponent<RectTransform>()->screenRect());
        // The overlap loop below relies on the three text parts filling indexes 0 to 2, so a
        // missing one has to stop the test here.
        ASSERT_EQ(parts.size(), 3u);
        for (Button* b : world.scene().FindAll<Button>())
            if (b->transform().parent() && b->transform().parent()->gameObject().name() == "Canvas")
                parts.emplace_back(b->gameObject().name(),
                                   b->gameObject().GetComponent<RectTransform>()->screenRect());
        // Three text parts and at least six buttons. The lower bound keeps the test from passing
        // because the search by parent name found nothing.
        EXPECT_GE(parts.size(), 9u);
        // The second index starts at 3 or later, so the text parts are compared with the buttons
        // but not with each other. For i = 0 it starts at 3, and for i = 4 at 5, which compares
        // each pair of buttons once.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Rect& r = parts[i].second;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= size.x && r.yMax() <= size.y) << parts[i].first;
            // The title's lines are one design (the title's box reaches a little into the subtitle's).
            for (std::size_t j = std::max<std::size_t>(i + 1, 3); j < parts.size(); ++j) {
                Rect cut = r.Intersect(parts[j].second);
                // Parts overlap when the shared area is more than half a pixel in both directions.
                // Edges that touch, or rounding along one side, do not count.
                EXPECT_FALSE(cut.width > 0.5f && cut.height > 0.5f)
                    << parts[i].first << " and " << parts[j].first;
            }
        }
    }
    // The size is shared by the process, so it is put back for the tests that follow.
    UiScreen::Reset();
}

// Level selection on the same shapes and on a tall phone (9:20, where the canvas is narrowest): the level
// tiles, the buttons and the hint lie on the screen and none covers another (Play ran over Store and Garage
// there and the row of tiles ran off both sides; on a wide phone Play covered the hint).
TEST_F(MenuScene, LevelSelectionFitsEveryScreenShape) {
    Open("LevelSelection");
    for (Vec2 size : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{412, 915}, Vec2{1080, 2400}, Vec2{2400, 1080},
                      Vec2{1024, 768}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        UiScreen::SetSize(size);
        std::vector<std::pair<std::string, Rect>> parts;
        for (Button* b : world.scene().FindAll<Button>()) {
            const GameObject& g = b->gameObject();
            const GameObject* parent = g.transform().parent() ? &g.transform().parent()->gameObject() : nullptr;
            // Tiles sit under "SimpleButtons" and the screen's own buttons directly under
            // "Canvas". Buttons with another parent, such as those inside a dialog, are left out
            // because a dialog is meant to cover the screen.
            const bool onCanvas = parent && parent->name() == "Canvas";
            const bool tile = parent && parent->name() == "SimpleButtons";
            // Hidden buttons take up no room for the player, so they may share a place with a
            // visible one.
            if ((onCanvas || tile) && g.shownInHierarchy())
                parts.emplace_back(g.path(), g.GetComponent<RectTransform>()->screenRect());
        }
        EXPECT_GE(parts.size(), 11u) << "six tiles and the screen's buttons";
        GameObject* hint = world.scene().FindPath("Canvas/PickHint");
        ASSERT_NE(hint, nullptr);
        parts.emplace_back("Canvas/PickHint", hint->GetComponent<RectTransform>()->screenRect());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Rect& r = parts[i].second;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= size.x && r.yMax() <= size.y) << parts[i].first;
            // Unlike in the main menu test, no pair is exempt: every part is compared with each
            // one after it, the hint included.
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                Rect cut = r.Intersect(parts[j].second);
                EXPECT_FALSE(cut.width > 0.5f && cut.height > 0.5f) << parts[i].first << " and " << parts[j].first;
            }
        }
    }
    UiScreen::Reset();
}

// Behind the buttons the site turns slowly; its machines are scenery (nothing drives, nothing falls), and
// on every screen shape the site's centre stays where the menu leaves room for it.
TEST_F(MenuScene, MainMenuShowsTheSiteTurningBehindTheButtons) {
    Open("MainMenu");
    Camera* camera = Camera::Shown(world.scene());
    GameObject* rig = world.scene().FindPath("Backdrop/CameraRig");
    ASSERT_TRUE(camera && rig);
    // The search has to return switched-off components as well, because the four machines must be
    // found and be inactive at the same time.
    const auto machines = world.scene().FindAll<VehicleController>(true);
    EXPECT_EQ(machines.size(), 4u);
    for (VehicleController* v : machines) EXPECT_FALSE(v->isActiveAndEnabled()) << v->gameObject().path();
    for (Rigidbody* b : world.scene().FindAll<Rigidbody>(true)) EXPECT_FALSE(b->isActiveAndEnabled());
    EXPECT_EQ(VehicleController::Player(), nullptr);
    const Vec3 parked = world.scene().FindPath("Backdrop/Machines/CraneTruck")->transform().position();

    const float yaw = rig->transform().localEulerAngles().y;
    world.RunFor(10);
    // The backdrop turns 30 degrees in ten seconds. Adding 360 before the remainder keeps the
    // difference positive when the angle passes zero: from 350 to 20 gives -330, then 30.
    EXPECT_NEAR(std::fmod(rig->transform().localEulerAngles().y - yaw + 360.0f, 360.0f), 30.0f, 1.0f);
    EXPECT_LT(Distance(world.scene().FindPath("Backdrop/Machines/CraneTruck")->transform().position(), parked),
              1e-4f);

    const Vec3 centre = rig->transform().position();
    // Screen size, where the centre should sit (0 bottom, 1 top), the narrowest view across in degrees.
    struct Shape { int w, h; float height, across; };
    for (Shape s : {Shape{1280, 720, 0.4f, 60}, Shape{2400, 1080, 0.4f, 60}, Shape{1024, 768, 0.4f, 50},
                    Shape{720, 1280, 0.22f, 50}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen::SetSize(s.w, s.h);
        world.Step();
        const Vec3 p = camera->WorldToScreenPoint(centre);
        // A positive z means the point lies in front of the camera. Behind it, the screen position
        // checked next would mean nothing.
        EXPECT_GT(p.z, 0);
        EXPECT_NEAR(p.y / static_cast<float>(s.h), s.height, 0.02f);
        const float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
        // The camera's field of view is vertical, so the horizontal one is worked out from the
        // aspect ratio. At 1280x720 the ratio is 1.78, and 60 degrees across needs about 36
        // degrees of height.
        const float across = 2 * std::atan(std::tan(camera->fieldOfView * 0.5f * kDeg2Rad) * aspect) / kDeg2Rad;
        EXPECT_GE(across, s.across - 0.5f);
    }
    Screen::SetSize(0, 0);  // back to the run's size
}

// Time runs at a hundredth of its speed while the dialog is open. Each way of closing it has to
// bring the scale back to 1, or the menu would stay almost frozen.
TEST_F(MenuScene, MainMenuBackKeyOpensTheExitDialogAndASecondPressClosesIt) {
    Open("MainMenu");
    Escape();
    GameObject* dialog = Shown("MainMenuExitDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(Shown("MainMenuExitDialog/Panel/YesButton"), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    Escape();
    // Closing takes one step more than the key press itself before the dialog is gone.
    world.Step();
    EXPECT_EQ(Shown("MainMenuExitDialog"), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(scene(), "MainMenu");
    // The menu's exit button opens the same dialog; its no closes it.
    Press("Canvas/ExitButton");
    world.Step();
    ASSERT_NE(Shown("MainMenuExitDialog"), nullptr);
    Press("MainMenuExitDialog/Panel/NoButton");
    world.Step();
    EXPECT_EQ(Shown("MainMenuExitDialog"), nullptr);
    // Pressing the exit button and then no must not leave a request to quit behind.
    EXPECT_FALSE(world.engine().quitRequested());
}

TEST_F(MenuScene, MainMenuBackKeyClosesTheMorePanelBeforeOfferingToQuit) {
    Open("MainMenu");
    Press("Canvas/MoreButton");
    world.Step();
    ASSERT_NE(Shown("MorePanel"), nullptr);
    // One press may close just one layer. If the panel and the menu both reacted to the same key,
    // the exit dialog would open as the panel went away.
    Escape();
    EXPECT_EQ(Shown("MorePanel"), nullptr);
    EXPECT_EQ(Shown("MainMenuExitDialog"), nullptr);
}

// The trip is made twice because the button and the back key are separate ways out. The second
// time also checks that the way back passes through the loading scene.
TEST_F(MenuScene, StoreOpenedFromTheMainMenuGoesBackToTheMainMenuByButtonAndByBackKey) {
    Open("MainMenu");
    Press("Canvas/StoreButton");
    ASSERT_TRUE(ArriveAt("Store"));
    Press("Canvas/BackButton");
    ASSERT_TRUE(ArriveAt("MainMenu"));
    Press("Canvas/StoreButton");
    ASSERT_TRUE(ArriveAt("Store"));
    Escape();
    bool viaLoading = false;
    ASSERT_TRUE(ArriveAt("MainMenu", &viaLoading));
    EXPECT_TRUE(viaLoading);
}

TEST_F(MenuScene, StoreBackKeyReturnsToLevelSelectionWhenOpenedFromThere) {
    // The store reads the scene to return to from this stored key. Setting it by hand gives the
    // same state as coming from level selection, without walking through that screen.
    PlayerState::SetString("StoreBackScene", "LevelSelection");
    Open("Store");
    Escape();
    EXPECT_TRUE(ArriveAt("LevelSelection"));
}

TEST_F(MenuScene, LevelSelectionBackKeyLoadsTheMainMenuDirectly) {
    Open("LevelSelection");
    Escape();
    // The scene is compared right after the key press instead of through ArriveAt, which would
    // also accept a slower change by way of the loading scene.
    EXPECT_EQ(scene(), "MainMenu") << "no loading screen on the back key";
    EXPECT_TRUE(world.log().Contains("selectionscene Back1 "));
    EXPECT_TRUE(world.log().Contains("selectionscene Back 2"));
    EXPECT_TRUE(world.log().Contains("Trying To Show AdSelectionScene"));
}

TEST_F(MenuScene, ProductScreenBackKeyClosesTheFailedPurchaseMessageThenLeaves) {
    Open("ProductPurchase");
    // The player has no coins on a fresh install, so the purchase must fail and bring up the
    // message.
    Press("Canvas/List/Viewport/Content/Product1/Options/BuyWithCoins");
    world.Step();
    ASSERT_NE(Shown("PurchaseMessage"), nullptr) << "a purchase without coins says so";
    auto* message = world.scene().FindPath("PurchaseMessage/Panel/Message")->GetComponent<Text>();
    EXPECT_NE(message->text.find("Not enough coins"), std::string::npos) << message->text;
    // The first press takes the message away and leaves the scene as it is; the second one leaves
    // the scene.
    Escape();
    EXPECT_EQ(Shown("PurchaseMessage"), nullptr);
    EXPECT_EQ(scene(), "ProductPurchase");
    Escape();
    EXPECT_TRUE(ArriveAt("MainMenu"));
}

TEST_F(MenuScene, AdsTestSceneIsReachedFromTheMoreMenuAndItsBackKeyReturns) {
    Open("MainMenu");
    Press("Canvas/MoreButton");
    world.Step();
    Press("MorePanel/Panel/AdsTestButton");
    ASSERT_TRUE(ArriveAt("AdsTestScene"));
    world.Step(5);
    auto* status = world.scene().FindPath("Canvas/KorvoStatus")->GetComponent<Text>();
    // Five steps do not settle how far the ad has come, so both states are accepted. Any other
    // text means that the status is not being updated as expected.
    EXPECT_TRUE(status->text == "ready" || status->text == "loading") << status->text;
    Escape();
    EXPECT_EQ(scene(), "MainMenu");
}

// Next without a tapped tile starts level 0, whatever level was played last.
TEST_F(MenuScene, NextWithoutPickingALevelStartsLevelZero) {
    PlayerState::SetInt("UnlockedLevelsCount", 3);
    // A level other than 0 is stored first, so the 0 read at the end must have been written by
    // this screen and is not a leftover.
    PlayerState::SetInt("SelectedLevel", 2);
    Open("LevelSelection");
    world.Step(2);
    Press("Canvas/NextButton");
    EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), 0);
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "Gameplay");
}

// Levels count from 0, so three unlocked levels make Level2 the last open tile and Level4 a locked
// one. The stored level 1 must not show up as a selection when the screen opens.
TEST_F(MenuScene, TappedLevelTileIsFramedNamedAndPlayed) {
    PlayerState::SetInt("UnlockedLevelsCount", 3);
    PlayerState::SetInt("SelectedLevel", 1);
    Open("LevelSelection");
    world.Step(2);
    auto* highlight = world.scene().FindPath("Canvas/Levels")->GetComponent<LevelTileHighlight>();
    auto* title = world.scene().FindPath("Canvas/SelectedLevel")->GetComponent<Text>();
    EXPECT_EQ(highlight->selected(), -1) << "no tile is tapped for the player";
    GameObject* frame = world.scene().FindPath("Canvas/Levels/SelectedFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->shownInHierarchy());
    Press("Canvas/Levels/SimpleButtons/Level2");
    world.Step();
    EXPECT_EQ(title->text, "Level 2");
    // Before the tap the frame was found directly under Levels and hidden. After it, the frame is
    // found under the tapped tile, so a lookup by its first path should not be relied on
    // afterwards.
    EXPECT_NE(world.scene().FindPath("Canvas/Levels/SimpleButtons/Level2/SelectedFrame"), nullptr);
    Press("Canvas/Levels/SimpleButtons/Level4");  // locked: nothing changes
    world.Step();
    EXPECT_EQ(title->text, "Level 2");
    Press("Canvas/NextButton");
    // The locked tile tapped in between must not replace the choice, so level 2 is the one stored
    // for play.
    EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), 2);
}

TEST_F(MenuScene, DailyRewardLadderShowsWholeRungsAndNoEmptyStart) {
    for (auto [w, h, rungs] : {std::tuple{1280, 720, 5}, std::tuple{720, 1280, 3}}) {
        SCOPED_TRACE(w);
        Screen::SetSize(w, h);
        UiScreen::SetSize({static_cast<float>(w), static_cast<float>(h)});
        // Each shape starts as a first run. With the state of the previous pass still in place,
        // the reward of day 1 might not be offered again and there would be no ladder to measure.
        PlayerState::SetShared(nullptr);
        DailyRewardsHandler::ResetProcessState();
        Open("LevelSelection");
        auto fits = world.scene().FindAll<RewardLadderFit>();
        ASSERT_EQ(fits.size(), 1u) << "the first run offers day 1";
        GameObject& viewport = fits[0]->gameObject();
        auto* rect = viewport.GetComponent<RectTransform>();
        const Rect vp = rect->screenRect();
        // Pixels on the screen for one canvas unit, needed because the rung spacing is in canvas
        // units while screenRect is in pixels.
        const float scale = vp.width / rect->width();
        // The visible width must be a whole number of rungs at 170 units each: 850 units for five
        // and 510 for three. A partly cut rung would show as a remainder.
        EXPECT_NEAR(rect->width(), rungs * 170.0f, 0.5f);
        // Day 1 is centred; the lead-in placard ends one spacing before it, so no slot is left empty.
        const Rect lead = ScreenRectOf(*fits[0]->LeadIn);
        // The integer division gives the rungs to the left of the centred one. With five rungs
        // that is 2, so the middle slot begins at 340 units and the placard must end 20 before it,
        // at 320. With three rungs it ends at 150.
        EXPECT_NEAR(lead.xMax(), vp.x + (170.0f * static_cast<float>(rungs / 2) - 20) * scale, 1.5f);
        EXPECT_LE(lead.x, vp.x + 1) << "the placard reaches the left edge";
    }
    Screen::SetSize(1280, 720);
    UiScreen::Reset();
}

TEST_F(MenuScene, RateUsOnTheSecondVisitWaitsWhileAnotherPopUpIsOpen) {
    VANTApplication::MainMenuDisplayCount = 1;  // this is the second visit of the run
    Open("MainMenu");
    ASSERT_NE(Shown("RateUsDialogue"), nullptr);
    // A notice decided now waits for the rate-us dialog to close.
    GameObject* notice = world.scene().FindPath("StartupNotices/InformationDialogue");
    ASSERT_NE(notice, nullptr);
    // A live copy is made from the hidden template, as for a notice decided while the game runs.
    GameObject& copy = world.scene().Instantiate(*notice);
    copy.Show();
    world.Step();
    // Show alone does not make the notice visible while another dialog is open. It is held back,
    // and appears by itself once the first dialog has closed, with no second call to Show.
    EXPECT_FALSE(copy.shown());
    Press("RateUsDialogue/Panel/NotNowButton");
    world.Step(2);
    EXPECT_EQ(Shown("RateUsDialogue"), nullptr);
    EXPECT_TRUE(copy.shownInHierarchy());
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// The back key is pressed three times: it opens the dialog, closes it and opens it again, so that
// yes is tried on a dialog that has already been through one full round.
TEST_F(MenuScene, GameplayBackKeyOpensTheExitDialogWhoseYesLeavesForTheMainMenu) {
    Open("Gameplay");
    Escape();
    ASSERT_NE(Shown("GameplayExitDialog/Panel/YesButton"), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    Escape();
    world.Step();
    EXPECT_EQ(Shown("GameplayExitDialog"), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    Escape();
    // Looked up again after reopening, since the object found before belonged to a dialog that has
    // been closed. Going through Shown makes sure that the visible button is pressed.
    GameObject* yes = Shown("GameplayExitDialog/Panel/YesButton");
    ASSERT_NE(yes, nullptr);
    yes->GetComponent<Button>()->Press();
    // The loading scene is active as soon as the press returns, without a step in between, even
    // though the dialog had slowed time.
    EXPECT_EQ(scene(), "GameLoading");
    EXPECT_TRUE(world.log().Contains("Trying To Show AdGameplayHome"));
    EXPECT_TRUE(ArriveAt("MainMenu"));
}

TEST_F(MenuScene, FirstPlayOfLevelZeroPointsAtTheDrivingControlsOneAtATime) {
    PlayerState::SetInt("SelectedLevel", 0);
    Open("Gameplay");
    ASSERT_NE(Shown("Canvas/Tutorial"), nullptr);
    GameObject* throttle = world.scene().FindPath("Canvas/Tutorial/Hints/ThrottleHint");
    GameObject* steer = world.scene().FindPath("Canvas/Tutorial/Hints/SteerHint");
    ASSERT_TRUE(throttle && steer);
    // No hint over the level-start panel or the first pop-up: they come once both are closed.
    world.Step(3);
    EXPECT_FALSE(throttle->shownInHierarchy());
    Press("Canvas/LevelStartPanel/StartButton");
    GameObject* popUp = world.scene().FindPath("Canvas/InstructionPopUp");
    // The pop-up does not come at once after the start panel closes, so the test waits up to 200
    // steps for it.
    ASSERT_TRUE(world.StepUntil([&] { return popUp->shownInHierarchy(); }, 200));
    // These 40 steps give a hint that ignores the open pop-up the time to appear and be caught.
    world.Step(40);
    EXPECT_FALSE(throttle->shownInHierarchy());
    Press("Canvas/InstructionPopUp/OkButton");
    ASSERT_TRUE(world.StepUntil([&] { return throttle->shownInHierarchy(); }, 400));
    EXPECT_FALSE(steer->shown());
    // Holding the throttle key for 0.6 seconds counts as having learnt it: the throttle hint goes
    // and, after a while, the steering hint follows. The two must not be on screen together.
    input.Push(InputEvent::KeyDown(Key::W));
    world.RunFor(0.6);
    input.Push(InputEvent::KeyUp(Key::W));
    world.Step();
    EXPECT_FALSE(throttle->shown());
    ASSERT_TRUE(world.StepUntil([&] { return steer->shownInHierarchy(); }, 200));
}

TEST_F(MenuScene, TheTutorialStaysAwayOnceTheFirstLevelIsDone) {
    // With two levels unlocked the first one has been completed. The pairs cover replaying level 0
    // and playing level 1, and neither may bring the tutorial back.
    for (auto [selected, unlocked] : {std::pair{0, 2}, std::pair{1, 2}}) {
        SCOPED_TRACE(selected);
        PlayerState::SetInt("SelectedLevel", selected);
        PlayerState::SetInt("UnlockedLevelsCount", unlocked);
        Open("Gameplay");
        EXPECT_EQ(Shown("Canvas/Tutorial"), nullptr);
    }
}

// --- Small behaviours in the menus ---

// The loading screen: the caption pulses, and half a second in a machine tip appears, one at a time.
TEST_F(MenuScene, LoadingScreenPulsesItsCaptionAndRevealsOneMachineTip) {
    Open("MainMenu");
    Press("Canvas/StoreButton");
    // The loading scene lasts a short time, so the wait is limited to ten steps and the test goes
    // on while that scene is still active.
    ASSERT_TRUE(world.StepUntil([&] { return scene() == "GameLoading"; }, 10));
    GameObject* tips = world.scene().FindPath("Canvas/LoadingScreen/MachineTips");
    ASSERT_NE(tips, nullptr);
    // Together with the steps spent waiting this is at most 16 frames at 60 a second, about 0.27
    // seconds, which is safely before the half second at which a tip appears.
    world.Step(6);
    EXPECT_FALSE(tips->shownInHierarchy()) << "not before half a second";
    auto* caption = world.scene().FindPath("Canvas/LoadingScreen/Caption")->GetComponent<CanvasGroup>();
    ASSERT_NE(caption, nullptr);
    const float alphaEarly = caption->alpha;
    ASSERT_TRUE(world.StepUntil([&] { return tips->shownInHierarchy(); }, 40));
    EXPECT_LT(caption->alpha, alphaEarly) << "the caption fades";
    world.Step();
    int shown = 0;
    // The container holds several tips, so being visible itself is not enough: exactly one child
    // may be shown.
    for (Transform* t : tips->transform().children()) shown += t->gameObject().shownInHierarchy() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ArriveAt("Store"));
    world.Step(2);
    EXPECT_TRUE(world.log().Contains("Trying to Log Nimbo Event Store Scene")) << "the store's visit is counted";
}

// Level selection: a hint fades in a second after the screen opens and goes by itself; the frame on a
// tapped tile pulses.
TEST_F(MenuScene, LevelSelectionHintFadesInAndTheTappedTilesFramePulses) {
    PlayerState::SetInt("UnlockedLevelsCount", 2);
    Open("LevelSelection");
    // A first run offers the daily reward on this screen, so its dialogue is closed before the
    // hint is timed.
    for (auto* d : world.scene().FindAll<DailyRewardDialogueHandler>()) d->CloseButtonPressed();
    auto* hint = world.scene().FindPath("Canvas/PickHint")->GetComponent<CanvasGroup>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->alpha, 0);
    // The hint is still fully hidden just before this. After 2.5 seconds it has to be almost
    // opaque, and 12 seconds later back at exactly 0.
    world.RunFor(2.5);
    EXPECT_GT(hint->alpha, 0.9f) << "shown a second in";
    world.RunFor(12);
    EXPECT_EQ(hint->alpha, 0) << "gone after its cycles";

    Press("Canvas/Levels/SimpleButtons/Level1");
    world.Step();
    GameObject* frame = world.scene().FindPath("Canvas/Levels/SimpleButtons/Level1/SelectedFrame");
    ASSERT_NE(frame, nullptr);
    // The starting values lie outside the expected range on the wrong side, so the first sample
    // replaces both.
    float low = 10, high = 0;
    // Ninety steps are one and a half seconds, long enough to see both ends of the pulse: the
    // frame grows from its own size to 6 percent more and returns.
    for (int i = 0; i < 90; ++i) {
        world.Step();
        low = std::min(low, frame->transform().localScale().x);
        high = std::max(high, frame->transform().localScale().x);
    }
    EXPECT_NEAR(low, 1.0f, 0.02f);
    EXPECT_NEAR(high, 1.06f, 0.02f);
}

// The More panel: "Our games" opens the publisher's page; Close slides the panel out and then it is gone,
// and it opens again where it was.
TEST_F(MenuScene, MorePanelOpensOurGamesAndSlidesOutOnClose) {
    Open("MainMenu");
    Press("Canvas/MoreButton");
    world.Step();
    ASSERT_NE(Shown("MorePanel/Panel/OurGamesButton"), nullptr);
    Press("MorePanel/Panel/OurGamesButton");
    // Without a display the address is written to the log instead of being opened. Just its
    // beginning is compared, so the publisher's id is not tied to this test.
    EXPECT_TRUE(world.log().ContainsPart("Open address (headless): https://play.google.com/store/apps/developer?id="));
    Press("MorePanel/Panel/CloseButton");
    world.Step(2);
    // Two steps after the press the panel must still be visible. If it were hidden at once, the
    // slide could not be seen.
    EXPECT_NE(Shown("MorePanel"), nullptr) << "sliding out";
    ASSERT_TRUE(world.StepUntil([&] { return Shown("MorePanel") == nullptr; }, 60));
    Press("Canvas/MoreButton");
    // The 90 steps let the opening movement finish before the position is read. A panel that kept
    // the offset from sliding out would reopen away from 0.
    world.Step(90);
    auto* rect = world.scene().FindPath("MorePanel/Panel")->GetComponent<RectTransform>();
    EXPECT_NEAR(rect->anchoredPosition.y, 0, 1) << "back in its place";
}

}  // namespace
}  // namespace gw::test
