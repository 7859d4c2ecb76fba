/*
 * Drives the menu layer in a simulated world: each fixture test builds only the objects it needs,
 * sets their public fields, steps frames and then checks objects, log lines, the time scale or
 * stored keys. Fields are set before the first step because the components start working from
 * there. A scene change is mostly checked through the stored name VANTSceneToLoadName, which a
 * button press writes at once, so those checks need no loaded scene. Static state such as the
 * visit counter, the singleton pointer and the screen size outlives a single test, so the tests
 * that touch it reset it themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ad_initializer_fixture.h"
#include "platform/core/random.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/back_handlers.h"
#include "shell/exit_dialogs.h"
#include "shell/main_menu.h"
#include "shell/popup_queue.h"
#include "shell/random_cyclers.h"
#include "shell/tamba_singleton.h"
#include "shell/tutorial_manager.h"
#include "shell/ui_slide_in.h"
#include "shell/ui_theme.h"
#include "shell/vant_application.h"

namespace gw::test {
namespace {

// A fresh ad run with input, 1/60 s frames.
class ShellTest : public AdsTest {
protected:
    ShellTest() : AdsTest(1.0 / 60.0) {
        world.engine().AddSystem(&input);
        // The counter is static and would carry visits over from an earlier test, shifting the
        // rating schedule.
        VANTApplication::MainMenuDisplayCount = 0;
    }
    // The engine holds a pointer to input, and input is destroyed before the base class's world,
    // so it has to be taken out here first.
    ~ShellTest() override { world.engine().RemoveSystem(&input); }
    // Sends a whole key stroke over two frames, down in one and up in the next, so that a second
    // call counts as a new press and not as a key still held.
    void Escape() {
        input.Push(InputEvent::KeyDown(Key::Escape));
        world.Step();
        input.Push(InputEvent::KeyUp(Key::Escape));
        world.Step();
    }
    InputSystem input;
};

TEST(MainMenuButtons, RateUsOpensOnTheSecondFourthSeventhAndTenthVisit) {
    // Entry visit - 1 belongs to a visit: the true entries at indexes 1, 3, 6, 9 and 12 are visits
    // 2, 4, 7, 10 and 13. From the fourth visit on the gap is three.
    const bool due[] = {false, true, false, true, false, false, true, false, false, true, false, false, true};
    for (int visit = 1; visit <= 13; ++visit) {
        SCOPED_TRACE(visit);
        EXPECT_EQ(MainMenuButtons::RateUsDueOnVisit(visit), due[visit - 1]);
    }
}

TEST_F(ShellTest, RateUsScheduleShowsTheDialogOnVisitsTwoAndFourAndCountsWithoutOne) {
    GameObject& dialog = world.Create("RateUsDialogue");
    std::vector<bool> shown;
    for (int visit = 1; visit <= 4; ++visit) {
        // Shown again before each visit, so a false in the list proves that this visit's menu hid
        // the dialog and is not left over from the visit before.
        dialog.Show();
        GameObject& menu = world.Create("Menu");
        menu.AddComponent<MainMenuButtons>();
        world.Step();
        shown.push_back(dialog.shown());
        // The menu goes at once, so the next pass starts a fresh component and counts as a new
        // visit.
        world.scene().DestroyNow(&menu);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    // Four visits were counted in the loop; the one below has no dialog to find and must still
    // bring the counter to 5.
    world.scene().DestroyNow(&dialog);
    world.Add<MainMenuButtons>("Menu");
    world.Step();
    EXPECT_EQ(VANTApplication::MainMenuDisplayCount, 5) << "a missing dialog still counts the visit";
}

// The main menu's exit dialog template, hidden, as the scene holds it.
GameObject& ExitTemplate(TestWorld& world) {
    // Only the holder is hidden, not the template itself. A copy placed outside the holder is
    // therefore visible straight away, without a Show call on it.
    GameObject& holder = world.Create("DialogTemplates");
    holder.Hide();
    GameObject& t = world.Create("MainMenuExitDialog", &holder.transform());
    t.AddComponent<ExitButtonMainMenuHandler>();
    return t;
}

TEST_F(ShellTest, BackKeyTwiceInTheMainMenuOpensThenClosesTheExitDialog) {
    GameObject& t = ExitTemplate(world);
    auto& back = world.Add<MainMenuBackHandler>("Canvas");
    back.ExitDialogue = &t;
    world.Step();
    Escape();
    GameObject* dialog = back.exitDialogueInstance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->shownInHierarchy());
    // The template sits under DialogTemplates, so the bare name can match only a copy at the root.
    EXPECT_EQ(world.scene().FindPath("MainMenuExitDialog"), dialog) << "the open dialog is a root of its own";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    EXPECT_TRUE(world.log().Contains("Escape Button Pressed"));
    EXPECT_TRUE(world.log().Contains("Instantiating Exit Dialogue"));
    EXPECT_TRUE(world.log().Contains("Exit Dialogue"));
    EXPECT_TRUE(world.log().Contains("Trying To Show AdMainMenuExitDialogue"));
    // The same key now closes the dialog. The checks after it also make sure that normal speed
    // returns and that a second press is not taken as a wish to quit.
    Escape();
    EXPECT_EQ(back.exitDialogueInstance(), nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(world.log().Contains("Destroy Exit Dialogue"));
    EXPECT_FALSE(world.engine().quitRequested());
}

TEST_F(ShellTest, ExitDialogNoClosesAndCountsAsClosedYesQuits) {
    GameObject& t = ExitTemplate(world);
    auto& back = world.Add<MainMenuBackHandler>("Canvas");
    back.ExitDialogue = &t;
    world.Step();
    // Opens the dialog through the button's method instead of the key, so both ways in are covered
    // by the two tests.
    back.GameExitButtonPressed();
    world.Step();
    back.exitDialogueInstance()->GetComponent<ExitButtonMainMenuHandler>()->ExitGameplayNoPressed();
    // The closed dialog is given a frame to go before the handler is asked for its instance.
    world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(back.exitDialogueInstance(), nullptr);
    Escape();  // the no button closed it, so the back key opens a new one
    ASSERT_NE(back.exitDialogueInstance(), nullptr);
    // No frame is stepped after this call: the quit request and the return to normal speed must
    // both happen inside it.
    back.exitDialogueInstance()->GetComponent<ExitButtonMainMenuHandler>()->ExitGameplayYesPressed();
    EXPECT_TRUE(world.log().Contains("Quting Application"));
    EXPECT_TRUE(world.engine().quitRequested());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ShellTest, GameplayExitYesLeavesForTheMainMenuThroughTheLoadingSceneThenRaisesGameplayHome) {
    // The handler is added directly, without a back handler opening it, so slowing time and
    // raising the dialog's ad are shown to be its own start-up work.
    auto& h = world.Add<ExitButtonGameplayHandler>("GameplayExitDialog");
    world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    EXPECT_EQ(h.GameplayExitSceneName, "MainMenu");
    EXPECT_TRUE(world.log().Contains("Trying To Show AdGameplayExitDialogue"));
    h.ExitGameplayYesPressed();
    // The target is left under this key for the loading scene to pick up; the test stops at the
    // stored name and loads nothing.
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "MainMenu");
    EXPECT_TRUE(world.log().Contains("Trying To Show AdGameplayHome"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ShellTest, TestIconAdShowWaitsForTheAdsAndRaisesGameStartOnceAtTheFirstCheckAfter) {
    AdState& state = AdInitializer::State();
    world.Add<MainMenuHandler>("Canvas");
    world.Step();
    // 3.5 s falls between two checks, so the event is due at the next one, at 4.0 s, and the
    // tolerance of two frames is about 0.033 s. The -1 means not raised yet.
    double readyAt = 3.5, raisedAt = -1;
    // Runs on to 8 s, well past the expected moment, so that a check which kept raising the event
    // would show up in the count below.
    while (world.engine().time() < 8) {
        if (!state.initialized && world.engine().time() >= readyAt)
            state.initialized = true;
        world.Step();
        if (raisedAt < 0 && world.log().Contains("Game start")) raisedAt = world.engine().time();
    }
    EXPECT_NEAR(raisedAt, 4.0, 2 * world.frameTime());
    EXPECT_EQ(world.log().Count("Game start"), 1);
}

TEST_F(ShellTest, ProductScreenBackClosesEveryOpenPanelAndStays) {
    GameObject& a = world.Create("Panel0");
    GameObject& b = world.Create("Panel1");
    GameObject& c = world.Create("Panel2");
    c.Hide();
    auto& h = world.Add<ProductSceneHandler>("Canvas");
    // The list mixes open panels, one already hidden and an empty link; closing must cope with all
    // three kinds.
    h.storeObj = Array<Link<GameObject>>{&a, &b, &c, nullptr};
    world.Step();
    const std::string sceneBefore = world.scene().name();
    h.StoreBackPressed();
    EXPECT_FALSE(a.shown());
    EXPECT_FALSE(b.shown());
    EXPECT_FALSE(c.shown());
    // A scene change may take effect some frames after it is asked for, so a few are stepped
    // before the scene name is compared.
    world.Step(3);
    EXPECT_EQ(world.scene().name(), sceneBefore) << "the product screen stays";
    EXPECT_FALSE(PlayerState::Shared().HasKey("VANTSceneToLoadName")) << "no scene was asked for";
}

TEST_F(ShellTest, StoreBackReturnsWhereTheStoreWasOpenedFromAndToTheMenuWhenNothingIsStored) {
    auto& store = world.Add<StoreSceneHandler>("Canvas");
    PlayerState::SetString("StoreBackScene", "LevelSelection");
    store.StoreBackPressed();
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "LevelSelection");
    PlayerState::SetString("StoreBackScene", "");
    // The first press left LevelSelection under the key, so finding MainMenu below proves that
    // this press wrote a new target.
    store.StoreBackPressed();
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "MainMenu");
}

TEST_F(ShellTest, MenuButtonsWriteTheirBackScenes) {
    auto& m = world.Add<MainMenuButtons>("Canvas");
    m.StoreButtonPressed();
    EXPECT_EQ(PlayerState::GetString("StoreBackScene"), "MainMenu");
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "Store");
    // Each press overwrites the same scene key, which is why it is checked before the next press.
    // The back scenes have separate keys for the store and the product screen.
    m.ProductsPurchaseButtonPressed();
    EXPECT_EQ(PlayerState::GetString("ProductBackScene"), "MainMenu");
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "ProductPurchase");
    m.StartButtonPressed();
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "LevelSelection");
    EXPECT_TRUE(world.log().Contains("Trying To Show AdPlayButtonPress"));
}

TEST_F(ShellTest, SingletonIsCreatedOnceAndLaterCopiesGo) {
    // The pointer is static, so one left by an earlier test would make the first object here look
    // like a later copy.
    TambaSingleton::instance = nullptr;
    auto& first = world.Add<TambaSingleton>("Keeper");
    world.Step();
    GameObject& second = world.Create("Keeper2");
    second.AddComponent<TambaSingleton>();
    // Gives the second component time to start, find the first one in place and have its whole
    // object removed, not just itself.
    world.Step(2);
    EXPECT_EQ(&TambaSingleton::Instance(), &first);
    EXPECT_EQ(world.scene().FindPath("Keeper2"), nullptr);
    EXPECT_EQ(world.log().Count("This Will Get Called One Time Only, No Matter What Happens"), 1);
    // Cleared before the first object is destroyed, so the next Instance call finds none and has
    // to build its own object.
    TambaSingleton::instance = nullptr;
    world.scene().DestroyNow(&first.gameObject());
    TambaSingleton& made = TambaSingleton::Instance();
    EXPECT_EQ(made.gameObject().name(), "TambaSingleton");
    EXPECT_EQ(&TambaSingleton::Instance(), &made);
    // The made object dies with this test's world; the static pointer must not go on pointing at
    // it.
    TambaSingleton::instance = nullptr;
}

TEST_F(ShellTest, PopUpsOfOneVisitComeOneAfterAnotherAndADestroyedOneIsSkipped) {
    auto& queue = world.Add<PopupQueue>("Canvas");
    queue.PopupNames = Array<std::string>{"Rating", "Notice", "Reward"};
    GameObject& rating = world.Create("Rating");
    GameObject& notice = world.Create("Notice");
    GameObject& reward = world.Create("Reward");
    world.Step();
    EXPECT_EQ(queue.current(), &rating) << "the first found keeps the screen";
    EXPECT_FALSE(notice.shown());
    EXPECT_FALSE(reward.shown());
    EXPECT_EQ(queue.waiting(), 2);
    // Destroyed while it still waits in the queue, so its turn comes up with no object behind it
    // and the queue must move on to Reward in the same frame.
    world.scene().DestroyNow(&notice);
    // Hiding the current pop-up is all that closing it takes; the queue notices on the next step
    // and brings up the one after.
    rating.Hide();
    world.Step();
    EXPECT_EQ(queue.current(), &reward);
    EXPECT_TRUE(reward.shown());
    reward.Hide();
    world.Step();
    EXPECT_EQ(queue.current(), nullptr);
    EXPECT_FALSE(rating.shown()) << "a closed pop-up is not opened again";
}

// --- Cyclers ---

TEST(CyclerDraw, EveryItemOncePerCycleAndNeverTheSameTwiceInARow) {
    for (int n : {2, 3, 5}) {
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            Random::Seed(seed);
            CyclerDraw d;
            // One flag per item; the size of this list is what tells the draw how many items there
            // are.
            d.used.assign(static_cast<size_t>(n), false);
            // -1 stands for nothing on show yet, so the first draw may be any item.
            int on = -1;
            std::vector<int> seen;
            // Four full cycles, for example 12 draws for three items, so the joins between cycles
            // are covered as well. There the item that ended one cycle must not open the next.
            for (int i = 0; i < 4 * n; ++i) {
                int r = d.Next(on);
                ASSERT_NE(r, on) << "n " << n << " seed " << seed;
                // Drawing does not use an item up; the caller has to mark it, or the same item
                // could come again within the cycle.
                d.Mark(r);
                seen.push_back(r);
                on = r;
            }
            // Cuts the draws into runs of n: for n = 3 they are 0 to 2, 3 to 5, 6 to 8 and 9 to
            // 11. Sorted, each run must read 0, 1, 2, which rules out both gaps and repeats.
            for (int cycle = 0; cycle < 4; ++cycle) {
                std::vector<int> part(seen.begin() + cycle * n, seen.begin() + (cycle + 1) * n);
                std::sort(part.begin(), part.end());
                for (int k = 0; k < n; ++k) ASSERT_EQ(part[static_cast<size_t>(k)], k) << "cycle " << cycle;
            }
        }
    }
    // With one item the rule against repeats cannot hold, so the draw gives index 0 again even
    // though it is on show and marked.
    CyclerDraw one;
    one.used.assign(1, false);
    EXPECT_EQ(one.Next(-1), 0);
    one.Mark(0);
    EXPECT_EQ(one.Next(0), 0) << "a lone item stays";
}

// Puts the text, its canvas group and the fade on one object. Callers add the cycler to that same
// object and set its fields before stepping.
GameObject& FadingLabel(TestWorld& world) {
    GameObject& g = world.Create("Help");
    g.AddComponent<Text>();
    g.AddComponent<CanvasGroup>();
    g.AddComponent<HDK_UIFade>();
    return g;
}

TEST_F(ShellTest, RandomHelpShowsThreeTextsInTheFirstThreeChangesAndFadesBetween) {
    GameObject& g = FadingLabel(world);
    auto& help = g.AddComponent<RandomHelp>();
    help.texts = Array<std::string>{"a", "b", "c"};
    help.DelayPerText = 2;
    world.Step();
    // The first text is already up after one step, so four entries mean three changes.
    std::vector<std::string> shown{g.GetComponent<Text>()->text};
    auto* fade = g.GetComponent<HDK_UIFade>();
    while (shown.size() < 4) {
        world.Step();
        // While the fade-out runs the label must still hold the old text; a swap at this point
        // would be seen by the player.
        if (fade->TextOut) {
            EXPECT_EQ(g.GetComponent<Text>()->text, shown.back()) << "the text changes only once faded";
        }
        if (g.GetComponent<Text>()->text != shown.back()) shown.push_back(g.GetComponent<Text>()->text);
    }
    // The first three entries form one cycle in random order, hence the sort. The fourth opens a
    // new cycle and only has to differ from the third.
    std::vector<std::string> first(shown.begin(), shown.begin() + 3);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(shown[3], shown[2]);
}

TEST_F(ShellTest, ASingleTextWithDontAnimateIsShownOnceWithoutFading) {
    GameObject& g = FadingLabel(world);
    auto& help = g.AddComponent<RandomHelp>();
    help.texts = Array<std::string>{"only"};
    help.DelayPerText = 0.5f;
    help.DontAnimateIfSingleObject = true;
    world.Step();
    // Six times the delay of 0.5 s, so a timer still running would have fired by now.
    world.RunFor(3);
    EXPECT_EQ(g.GetComponent<Text>()->text, "only");
    EXPECT_FALSE(help.IsInvoking());
    EXPECT_FALSE(g.GetComponent<HDK_UIFade>()->TextOut);
}

TEST_F(ShellTest, RandomGameObjectEnablerKeepsOneObjectShown) {
    GameObject& g = world.Create("Cycler");
    g.AddComponent<CanvasGroup>();
    g.AddComponent<HDK_UIFade>();
    std::vector<GameObject*> items{&world.Create("A"), &world.Create("B"), &world.Create("C")};
    auto& e = g.AddComponent<RandomGameObjectEnabler>();
    for (auto* i : items) e.Objects.push_back(i);
    e.DelayPerGameObject = 1;
    world.Step();
    // 600 frames are 10 s, about ten changes at a delay of 1 s. Checking every frame also covers
    // the changeover, where neither two objects nor none may be shown.
    for (int t = 0; t < 600; ++t) {
        int shown = 0;
        for (auto* i : items) shown += i->shown() ? 1 : 0;
        ASSERT_EQ(shown, 1) << "frame " << t;
        ASSERT_TRUE(items[static_cast<size_t>(e.lastGameObjectIndex())]->shown());
        world.Step();
    }
}

// --- Theme ---

TEST_F(ShellTest, AThemeNeverSelectedReadsTransparentBlackAndASelectorColoursButtonsImagesAndTexts) {
    EXPECT_EQ(GetColorWithPrefix("MainColor"), Color::Clear());
    GameObject& sel = world.Create("Theme");
    auto& s = sel.AddComponent<UI_ColorSelector>();
    // The four colours are main, secondary, text and secondary text, in that order. Each of the
    // first three has a different channel set, so a mix-up between them changes a result below.
    s.SelectedColorBlock = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.2f, 0.4f, 0.6f, 1}};
    GameObject& btn = world.Create("Button");
    btn.AddComponent<Image>();
    auto& button = btn.AddComponent<Button>();
    btn.AddComponent<UI_ColorApply>().Type = ContentType::Secondary;
    GameObject& img = world.Create("Image");
    auto& image = img.AddComponent<Image>();
    auto& imgApply = img.AddComponent<UI_ColorApply>();
    // Inverting turns each colour channel c into 1 - c and leaves alpha alone: red (1, 0, 0, 1)
    // becomes (0, 1, 1, 1).
    imgApply.Inverted = true;
    GameObject& label = world.Create("Label");
    auto& text = label.AddComponent<Text>();
    label.AddComponent<UI_ColorApply>();
    // Two frames leave room for the selector to store its colours and for the widgets to read
    // them, whichever is updated first.
    world.Step(2);
    // Colours are stored as one float per channel, under the prefix followed by R, G, B or A.
    for (const char* k : {"MainColorR", "SecondaryColorG", "TextColorB", "SecondaryTextColorA"})
        EXPECT_FLOAT_EQ(PlayerState::GetFloat(k), 1.0f) << k;
    EXPECT_EQ(button.normalColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(button.highlightedColor, (Color{0, 1, 0, 1}));
    // A button of the secondary type takes the main colour while pressed, so the press stands out
    // from its normal and highlighted green.
    EXPECT_EQ(button.pressedColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(image.color, (Color{0, 1, 1, 1})) << "inverted main colour";
    EXPECT_EQ(text.color, (Color{0, 0, 1, 1}));
}

TEST_F(ShellTest, ThemeChoiceKeepsTheStoredThemeAndFallsBackToTheFirst) {
    auto make = [&](const char* name, Color main) {
        GameObject& g = world.Create(name);
        g.AddComponent<UI_ColorSelector>().SelectedColorBlock = {main, main, main, main};
        return &g;
    };
    GameObject* a = make("Amber", {1, 0.6f, 0, 1});
    GameObject* b = make("Sky", {0.3f, 0.7f, 1, 1});
    auto& choice = world.Add<UI_ThemeChoice>("Themes");
    choice.Options = Array<Link<GameObject>>{a, b};
    world.Step();
    EXPECT_EQ(choice.chosen(), 0);
    EXPECT_TRUE(a->shown());
    EXPECT_FALSE(b->shown());
    choice.Choose(1);
    world.Step();
    // Blue tells the two themes apart: Amber's is 0 and Sky's is 1.
    EXPECT_FLOAT_EQ(PlayerState::GetFloat("MainColorB"), 1.0f);
    // A second component over the same options plays the part of the next visit. It has to
    // recognise Sky from what is stored, since falling back would give index 0.
    auto& again = world.Add<UI_ThemeChoice>("Themes2");
    again.Options = Array<Link<GameObject>>{a, b};
    world.Step();
    EXPECT_EQ(again.chosen(), 1) << "the stored theme is kept on the next visit";
}

TEST_F(ShellTest, WidgetsKeepTheirDesignedColoursUntilAThemeIsStored) {
    GameObject& btn = world.Create("Button");
    btn.AddComponent<Image>();
    auto& button = btn.AddComponent<Button>();
    button.normalColor = {0.8f, 0.5f, 0.1f, 1};
    btn.AddComponent<UI_ColorApply>();
    GameObject& label = world.Create("Label");
    auto& text = label.AddComponent<Text>();
    text.color = {1, 1, 1, 1};
    label.AddComponent<UI_ColorApply>();
    // The colour components have run by now; with nothing stored they must leave the widgets alone
    // instead of applying the clear colour that an unset theme reads as.
    world.Step(2);
    EXPECT_EQ(button.normalColor, (Color{0.8f, 0.5f, 0.1f, 1})) << "not transparent black";
    EXPECT_EQ(text.color, (Color{1, 1, 1, 1}));
    // Stored after the widgets have started, so the change below shows that they keep following
    // the theme and do not read it only once.
    SetColorWithPrefix("MainColor", {0, 0, 1, 1});
    world.Step();
    EXPECT_EQ(button.normalColor, (Color{0, 0, 1, 1})) << "a stored theme applies";
}

// --- Slide-in ---

TEST_F(ShellTest, FromRightPanelStartsAScreenWidthAwayAndCoversAFixedShareEachFrame) {
    Screen::SetSize(1920, 1080);
    GameObject& g = world.Create("Panel");
    // Hidden while it is set up, so that Show is the moment the panel takes its starting place,
    // with the slide type already chosen.
    g.Hide();
    g.AddComponent<RectTransform>().anchoredPosition = {0, 0};
    auto& slide = g.AddComponent<UI_SlideIn>();
    slide.slideType = SlideType::FromRight;
    g.Show();
    EXPECT_FLOAT_EQ(slide.current().x, 1920);
    world.Step();
    // Each frame covers 0.15625 of the distance left, so 0.84375 of it remains: 1920 becomes 1620,
    // then 1366.875 after the second frame.
    EXPECT_NEAR(slide.current().x, 1920 * (1 - 0.15625f), 1e-3);
    world.Step();
    EXPECT_NEAR(slide.current().x, 1920 * (1 - 0.15625f) * (1 - 0.15625f), 1e-3);
    world.Step(120);
    EXPECT_NEAR(g.GetComponent<RectTransform>()->anchoredPosition.x, 0, 0.5);
    slide.CloseWindow();
    // Closing aims a quarter screen beyond a full height, 1350 for a height of 1080, whichever
    // side the panel came in from.
    EXPECT_FLOAT_EQ(slide.target().y, 1.25f * 1080);
    // The size is shared by all tests; the slide test after this one counts on a height of 720.
    Screen::SetSize(1280, 720);
}

// Closing slides the panel up and out, then hides the screen it sits on; opened again it slides back in to
// where it rested.
TEST_F(ShellTest, ClosedSlideInLeavesUpwardsHidesItsScreenAndComesBackToItsPlace) {
    GameObject& screen = world.Create("MorePanel");
    GameObject& panel = world.Create("Panel", &screen.transform());
    panel.AddComponent<RectTransform>().anchoredPosition = {0, 40};
    auto& slide = panel.AddComponent<UI_SlideIn>();
    slide.hideWhenClosed = &screen;
    world.Step(120);
    ASSERT_NEAR(slide.current().y, 40, 0.5);
    slide.CloseWindow();
    world.Step(5);
    EXPECT_TRUE(screen.shown()) << "still on its way out";
    EXPECT_GT(slide.current().y, 40);
    ASSERT_TRUE(world.StepUntil([&] { return !screen.shown(); }, 60)) << "hidden once off the screen";
    // Half the height plus the resting place, 360 + 40 = 400, is the least the panel must have
    // passed before its screen may vanish.
    EXPECT_GT(slide.current().y, 720 * 0.5f + 40) << "out of sight first";
    // Only the parent is shown again, yet the panel must be back at its starting place below
    // before any frame is stepped.
    screen.Show();
    EXPECT_LT(slide.current().y, 0) << "comes in from below again";
    world.Step(120);
    EXPECT_NEAR(panel.GetComponent<RectTransform>()->anchoredPosition.y, 40, 0.5);
    // A flag left set would have the panel slide out again and hide its screen.
    EXPECT_FALSE(slide.closing());
}

// --- Tutorial ---

class TutorialTest : public ShellTest {
protected:
    // The hints hang under the tutorial object and go with it, while the controls are roots of
    // their own and have to survive its removal. Only step 0 has an object to show on completion,
    // so the other steps also cover a missing one.
    TutorialTest() {
        ui = &world.Create("Tutorial");
        for (int i = 0; i < 3; ++i) {
            help.push_back(&world.Create("Help" + std::to_string(i), &ui->transform()));
            control.push_back(&world.Create("Control" + std::to_string(i)));
        }
        done = &world.Create("Done0");
        tm = &world.Add<TutorialManager>("Tutor");
        tm->TutorialUIParent = ui;
        for (int i = 0; i < 3; ++i)
            tm->Tutorial.push_back({help[static_cast<size_t>(i)], control[static_cast<size_t>(i)],
                                    i == 0 ? done : nullptr, 1.0f});
    }
    GameObject* ui;
    GameObject* done;
    std::vector<GameObject*> help, control;
    TutorialManager* tm;
};

TEST_F(TutorialTest, HintsComeOneAtATimeAfterTheirDelayAndTheLastStepRemovesTheTutorial) {
    world.Step();
    EXPECT_FALSE(help[0]->shown());
    EXPECT_FALSE(control[0]->shown());
    // Just over the 1 s delay of a step, by about three frames, so the hint is due but the next
    // one is not.
    world.RunFor(1.05);
    EXPECT_TRUE(help[0]->shown());
    EXPECT_TRUE(control[0]->shown());
    EXPECT_FALSE(help[1]->shown());
    tm->TutorialHelpDidCompleted(1);  // not the current step, not the last: nothing happens
    world.Step();
    EXPECT_TRUE(help[0]->shown());
    EXPECT_EQ(tm->CurrentHelpToShowShownIndex, 0);
    tm->TutorialHelpDidCompleted(0);
    EXPECT_FALSE(help[0]->shown());
    EXPECT_TRUE(done->shown());
    world.RunFor(1.05);
    EXPECT_TRUE(help[1]->shown());
    // Takes no index and completes whichever step is current, here step 1, which has no completion
    // object.
    tm->CurrentHelpDidCompleted();
    world.RunFor(1.05);
    EXPECT_TRUE(help[2]->shown());
    // Completing the last step ends the whole tutorial; the step after it lets the removal take
    // effect.
    tm->TutorialHelpDidCompleted(2);
    world.Step();
    EXPECT_EQ(world.scene().FindPath("Tutorial"), nullptr);
    for (auto* c : control) EXPECT_TRUE(c->shown());
    // The manager removes only itself: its object must still be found here, without the component.
    EXPECT_EQ(world.scene().FindPath("Tutor")->GetComponent<TutorialManager>(), nullptr);
}

}  // namespace
}  // namespace gw::test
