/*
 * Checks the rules that decide whether a game moment may ask for an ad, which network is asked
 * next after a failure, and which rating, analytics and icon-ad side effects go with it. Each test
 * loads a small settings document, moves the game clock and calls a moment. The networks are never
 * started, so a moment that passes the skip count and the time gate runs through the failure ring
 * up to its limit. The log is the main evidence: tests count lines, compare their positions and
 * clear it between moments. Since frames last half a second, the clock values used here are exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ads/ad_initializer_fixture.h"
#include "ads/icon_ad_handler.h"
#include "platform/ui/image.h"
#include "platform/core/scene.h"

namespace gw {
namespace {

using T = AdvertisementType;
using test::Doc;
using test::EventXml;

// Moments without initializing the networks: an uninitialized network never has an ad ready, so every ask
// fails and the failure ring is walked.
class AdInitializerPolicyTest : public test::AdsTest {
protected:
    AdInitializerPolicyTest() {
        // Must be set before the controller is added and stepped, otherwise its start would bring
        // the networks up and asks could succeed.
        AdInitializer::State().initialized = true;  // the controller's start then only records itself
        iconTemplate = &world.Create("IconAdTemplate");
        iconTemplate->Hide();
        auto& controller = world.Add<AdInitializer>("AdController");
        controller.IconAdGO = iconTemplate;
        world.Step();
    }

    // Replaces the handler as well as the file, so each call starts from this document alone. An
    // empty body leaves no events and no failure stack of its own.
    void Load(const std::string& body) { HandlerFrom(Doc(body)); }
    // Runs frames until the game clock reads t.
    void RunTo(double t) { world.RunFor(t - world.engine().time()); }

    int IconAdsShown() {
        int n = 0;
        // A shown icon ad is a copy that keeps the template's name and sits at the top level of
        // the scene. The fixture's template is left out by address, and a template under a holder
        // is not a root.
        for (GameObject* r : world.scene().roots())
            if (r->name() == "IconAdTemplate" && r != iconTemplate) ++n;
        return n;
    }

    // Gives the position of the first line that matches in full, or -1 when there is none, so that
    // two results can be compared for order.
    std::ptrdiff_t IndexOf(const std::string& line) {
        const auto t = world.log().texts();
        const auto it = std::find(t.begin(), t.end(), line);
        return it == t.end() ? -1 : it - t.begin();
    }

    GameObject* iconTemplate = nullptr;
};

TEST_F(AdInitializerPolicyTest, SecondMomentWithinTheDelayIsRefused) {
    AdState& state = AdInitializer::State();
    Load(EventXml("GameComplete", {{"Pelko", 100}}));
    state.AD_SHOW_DELAY = 60;
    // With no earlier ad the difference is the clock itself, so the log reads 61 and not 62,
    // although LastTime still holds -1.
    RunTo(61);
    AdInitializer::ShowGameCompleteScreenAdd();
    EXPECT_TRUE(world.log().Contains("Time Difference Between Last Ad Call is 61 AD_SHOW_DELAY 60"));
    // Pelko had nothing to show, yet the time is stamped: what counts is a moment passing the
    // gate, not an ad appearing.
    EXPECT_DOUBLE_EQ(state.LastTime, 61);
    RunTo(91);
    world.log().Clear();
    AdInitializer::ShowGameCompleteScreenAdd();
    // 91 - 61 = 30 s have passed, so 60 - 30 = 30 s remain. The refusal leaves LastTime at 61, so
    // asking again does not extend the wait.
    EXPECT_TRUE(world.log().Contains("Cannot Show Ad This Time. Please Wait 30 (s)"));
    EXPECT_DOUBLE_EQ(state.LastTime, 61);
    EXPECT_FALSE(world.log().ContainsPart("Testing Cached Ad"));
}

// The gate is strict: a moment exactly the delay after the last ad is refused; the next frame passes.
TEST_F(AdInitializerPolicyTest, MomentExactlyAtTheDelayIsRefused) {
    AdState& state = AdInitializer::State();
    Load(EventXml("GameComplete", {{"Pelko", 100}}));
    RunTo(10);
    for (double delay : {0.0, 2.0}) {
        SCOPED_TRACE(delay);
        state.AD_SHOW_DELAY = delay;
        // Puts the last ad exactly one delay back. In the second pass the clock reads 10.5, so
        // LastTime becomes 8.5 and the difference is 2.
        state.LastTime = Time::time() - delay;
        ASSERT_EQ(Time::time() - state.LastTime, delay);
        world.log().Clear();
        AdInitializer::ShowGameCompleteScreenAdd();
        EXPECT_TRUE(world.log().Contains("Cannot Show Ad This Time. Please Wait 0 (s)"));
        // One frame adds 0.5 s, which makes the differences 0.5 against 0 and 2.5 against 2, and
        // both pass.
        world.Step();
        world.log().Clear();
        AdInitializer::ShowGameCompleteScreenAdd();
        EXPECT_TRUE(world.log().ContainsPart("Time Difference Between Last Ad Call is "));
    }
}

TEST_F(AdInitializerPolicyTest, BeforeTheFirstAdTheClockSinceLaunchCounts) {
    AdState& state = AdInitializer::State();
    Load(EventXml("GameFail", {{"Pelko", 100}}));
    state.AD_SHOW_DELAY = 60;
    RunTo(30);
    AdInitializer::ShowGameFaillScreenAdd();
    EXPECT_TRUE(world.log().Contains("Cannot Show Ad This Time. Please Wait 30 (s)"));
    // A refused moment does not stamp the time, so the clock since launch still counts.
    EXPECT_EQ(state.LastTime, -1);

    state.AD_SHOW_DELAY = 0;  // identifiers not initialized yet: everything passes
    // The clock has not moved since the refusal; this passes because 30 is greater than the new
    // delay of 0.
    AdInitializer::ShowGameFaillScreenAdd();
    EXPECT_DOUBLE_EQ(state.LastTime, 30);
}

TEST_F(AdInitializerPolicyTest, LoneFailingNetworkIsAskedTenTimes) {
    // In a ring of one entry Pelko's successor is Pelko itself, so a single network uses up the
    // whole failure limit.
    Load(EventXml("GamePause", {{"Pelko", 100}}) + "<FailureStack><AdvertisementType Name=\"Pelko\"/></FailureStack>");
    world.RunFor(1);
    AdInitializer::ShowGamePausedAdd();
    EXPECT_EQ(world.log().Count("Testing Cached Ad With Placement Reference Android ID: " +
                                VANTSettings::getPELKO_PLACEMENT_REFERENCE_ID_ANDROID()),
              10);
    EXPECT_TRUE(world.log().Contains("Ads Failed Till Now 10"));
    EXPECT_FALSE(world.log().Contains("Ads Failed Till Now 11"));
    EXPECT_EQ(world.log().Count("Reached Failure Limit, NO AD SHOWN"), 1);
    // Ten asks make nine hand-overs: the tenth failure reaches the limit and stops before a
    // successor is looked up.
    EXPECT_EQ(world.log().Count("Next Ad To Show After Failure of Pelko is Pelko"), 9);

    // The count starts again with the next moment.
    world.log().Clear();
    world.RunFor(1);
    AdInitializer::ShowGamePausedAdd();
    EXPECT_TRUE(world.log().Contains("Ads Failed Till Now 1"));
}

TEST_F(AdInitializerPolicyTest, FailureStackIsWalkedAsARing) {
    // This document has no failure stack, so the default one applies: Pelko, TambaAd, MeriVale,
    // DuVessa, Korvo, then Pelko again.
    Load("");
    struct Case {
        // Korvo wraps from the end to the start. IconAd and NONE have no place in the ring and
        // lead to its first entry, as does Silverkite.
        T failed, next;
    } cases[] = {{T::Silverkite, T::Pelko}, {T::Pelko, T::TambaAd}, {T::MeriVale, T::DuVessa},
                 {T::Korvo, T::Pelko},      {T::IconAd, T::Pelko}, {T::NONE, T::Pelko}};
    for (const auto& c : cases)
        EXPECT_EQ(AdInitializer::FindNextAdEventToShowOnAdEventFailure(c.failed), c.next) << EnumName(c.failed);

    Load("<FailureStack><AdvertisementType Name=\"Korvo\"/><AdvertisementType Name=\"Korvo\"/>"
         "<AdvertisementType Name=\"DuVessa\"/></FailureStack>");
    // The search stops at the first Korvo, whose neighbour is the second Korvo, so failures
    // starting at Korvo never get to DuVessa. DuVessa is last and wraps to the front.
    EXPECT_EQ(AdInitializer::FindNextAdEventToShowOnAdEventFailure(T::Korvo), T::Korvo) << "first match wins";
    EXPECT_EQ(AdInitializer::FindNextAdEventToShowOnAdEventFailure(T::DuVessa), T::Korvo);
}

TEST_F(AdInitializerPolicyTest, FailingNetworkFallsBackThroughTheDefaultStack) {
    Load(EventXml("PlayButtonPress", {{"Silverkite", 100}}));
    world.RunFor(1);
    AdInitializer::ShowStartButtonPressAdd();
    // The asks run Silverkite, Pelko, TambaAd, MeriVale, DuVessa, Korvo, and then from Pelko again
    // up to the tenth. Silverkite is not asked twice, since no entry leads back to it.
    const char* expected[] = {"Silverkite is Pelko", "Pelko is TambaAd", "TambaAd is MeriVale", "MeriVale is DuVessa",
                              "DuVessa is Korvo", "Korvo is Pelko"};
    std::ptrdiff_t last = -1;
    for (const char* e : expected) {
        const std::ptrdiff_t at = IndexOf(std::string("Next Ad To Show After Failure of ") + e);
        // The second lap repeats some of these lines, but IndexOf finds the first of each, so the
        // positions must rise.
        EXPECT_GT(at, last) << e;
        last = at;
    }
    EXPECT_TRUE(world.log().Contains("I am Caching Silverkite"));
    EXPECT_TRUE(world.log().Contains("Reached Failure Limit, NO AD SHOWN"));
}

TEST_F(AdInitializerPolicyTest, SkipCycleCompletedWhileTheGateIsClosedIsLost) {
    // A skip count of 1 lets every second call through: the first raises the stored count to 1,
    // the second sets it back to 0 and goes on to the gate.
    Load(EventXml("SelectionScene", {{"Korvo", 100}}, "1"));
    AdInitializer::State().AD_SHOW_DELAY = 60;
    RunTo(10);
    AdInitializer::ShowSelectionScreenEntredAd();
    EXPECT_EQ(PlayerState::GetInt("SelectionSceneSkipCount"), 1);
    EXPECT_FALSE(world.log().Contains("showing any add"));
    AdInitializer::ShowSelectionScreenEntredAd();
    EXPECT_EQ(PlayerState::GetInt("SelectionSceneSkipCount"), 0);
    // At 10 s of 60 the gate refuses with 50 s to go. The cycle is already spent, so the next call
    // would be skipped again.
    EXPECT_TRUE(world.log().Contains("Cannot Show Ad This Time. Please Wait 50 (s)"));
}

// Every call asks for the icon ad, whatever the draw and the gate; the placement keeps the one it shows.
TEST_F(AdInitializerPolicyTest, IconAdIsAskedForAtEveryCallWhateverTheDrawAndGate) {
    AdState& state = AdInitializer::State();
    // The scenes' template: a shown icon ad waiting under a hidden holder.
    GameObject& holder = world.Create("Templates");
    // The holder does the hiding while the template itself stays switched on, so a copy placed
    // outside the holder is visible.
    holder.Hide();
    GameObject& live = world.Create("IconAdTemplate", &holder.transform());
    live.AddComponent<IconAdHandler>().icon = &live.AddComponent<Image>();
    state.intance->IconAdGO = &live;
    Load(EventXml("GameComplete", {{"IconAd", 30}, {"Korvo", 70}}, "1") + EventXml("GameFail", {{"IconAd", 100}}));
    state.AD_SHOW_DELAY = 1000;
    // Calls 1 and 3 fall to the skip count and call 2 to the gate, yet each one asks for the icon
    // ad: the first shows it and the later ones find it showing.
    for (int i = 1; i <= 3; ++i) {
        AdInitializer::ShowGameCompleteScreenAdd();
        EXPECT_EQ(IconAdsShown(), 1);
        EXPECT_EQ(world.log().Count("Showing Icon Ads") + world.log().Count("An icon ad is already showing"), i);
    }
    world.log().Clear();
    AdInitializer::ShowGameFaillScreenAdd();
    EXPECT_EQ(IconAdsShown(), 1);
    // IconAd holds the whole 100 percent of this event, so the draw leaves no network to ask.
    EXPECT_TRUE(world.log().Contains("Selection Screen None"));
    EXPECT_TRUE(world.log().Contains("An icon ad is already showing"));
    EXPECT_FALSE(world.log().Contains("showing any add"));
}

TEST_F(AdInitializerPolicyTest, MissingIconTemplateDoesNotStopTheMoment) {
    Load(EventXml("MainMenuExitDialogue", {{"IconAd", 100}}));
    AdInitializer::State().intance->IconAdGO = nullptr;
    std::vector<std::string> ratings;
    // The receiver refers to a local vector, so it may only be called while this test runs; the
    // fixture's teardown replaces it.
    AdRatingEvents::SetReceiver([&](const std::string& name) { ratings.push_back(name); });
    AdInitializer::ShowMainMenuExitDialogueAdd();
    EXPECT_EQ(ratings, std::vector<std::string>{"MainMenuExit"});
    EXPECT_TRUE(world.log().Contains("No icon-ad template on the ad controller; no icon ad shown"));
    EXPECT_EQ(IconAdsShown(), 0);
}

TEST_F(AdInitializerPolicyTest, MomentsReportRatingAndAnalyticsEventsInOrder) {
    Load("");
    PlayerState::SetInt("SelectedLevel", 3);
    // Ratings go into the same log as the ad lines, so their order can be compared by position.
    AdRatingEvents::SetReceiver([](const std::string& name) { log::Info("rating {}", name); });
    struct Case {
        void (*moment)();
        const char* name;
        const char* rating;  // empty: none
        // True when the rating goes out before the ad attempt begins, false when it follows the
        // attempt. It has no meaning where rating is empty.
        bool before;
    } cases[] = {
        {&AdInitializer::ShowGameStartedAdd, "GameStart", "", false},
        {&AdInitializer::ShowStartButtonPressAdd, "PlayButtonPress", "StartButtonPress", false},
        {&AdInitializer::ShowSelectionScreenEntredAd, "SelectionScene", "", false},
        {&AdInitializer::ShowGamePlayStartAdd, "GameplayStart", "GameStart", true},
        {&AdInitializer::ShowGamePausedAdd, "GamePause", "", false},
        {&AdInitializer::ShowGameCompleteScreenAdd, "GameComplete", "GameComplete", true},
        {&AdInitializer::ShowGameFaillScreenAdd, "GameFail", "GameFail", true},
        {&AdInitializer::ShowBackToMainMenuScreenAdd, "GameplayHome", "", false},
        {&AdInitializer::ShowMainMenuExitDialogueAdd, "MainMenuExitDialogue", "MainMenuExit", false},
        {&AdInitializer::ShowGameplayExitDialogueAdd, "GameplayExitDialogue", "GameplayExit", false},
    };
    for (const Case& c : cases) {
        world.log().Clear();
        c.moment();
        const std::string m = c.name;
        const auto start = IndexOf("Trying To Show Ad" + m);
        const auto asked = IndexOf("No Ad Event With Type " + m + " Added. Please Ad One(If Required)");
        ASSERT_GE(start, 0) << m;
        EXPECT_GT(asked, start) << m;
        EXPECT_GE(IndexOf("Trying to Log Nimbo Event " + m), 0) << m;
        if (*c.rating) {
            const auto rating = IndexOf(std::string("rating ") + c.rating);
            ASSERT_GE(rating, 0) << m;
            if (c.before)
                EXPECT_LT(rating, start) << m;
            else
                EXPECT_GT(rating, asked) << m;
        } else {
            EXPECT_FALSE(world.log().ContainsPart("rating ")) << m;
        }
        // Without an event for the moment there is no icon ad either, although the template is
        // set.
        EXPECT_EQ(IconAdsShown(), 0) << m;
    }
    world.log().Clear();
    AdInitializer::ShowGamePlayStartAdd();
    // The 3 is the SelectedLevel stored above; the level is reported before the ad attempt begins.
    EXPECT_LT(IndexOf("Trying to Log Nimbo Event GamePlay Start 3"), IndexOf("Trying To Show AdGameplayStart"));
    EXPECT_FALSE(world.log().Contains("Game start")) << "only the game-start moment says it";
    world.log().Clear();
    AdInitializer::ShowGameStartedAdd();
    ASSERT_FALSE(world.log().texts().empty());
    EXPECT_EQ(world.log().texts().front(), "Game start");
}

}  // namespace
}  // namespace gw
