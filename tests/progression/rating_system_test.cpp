/*
 * Replays game launches against a set clock and checks when the rating dialogue appears: after
 * enough launches, enough hours or enough reported events. Launch rebuilds the scene and the
 * RatingSystem for each simulated start, while the counters and start times stay in PlayerState,
 * which is how a condition builds up over several launches of one test. Dialogue fetches the
 * handler of an open prompt. Its buttons change the saved state that later launches and reports
 * read.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/storage/saved_time.h"
#include "progression/rating_system.h"
#include "progression_fixture.h"

namespace gw::test {
namespace {

class RatingSystemTest : public ProgressionTest {
protected:
    // Opening the store page only raises a counter, so a test can tell how often the rate button
    // got there.
    RatingSystemTest() { StorePage::Install([this] { ++storeOpened; }); }

    // One launch: a fresh scene with the rating system, started once.
    RatingSystem& Launch(DateTime at, ConditionType type = ConditionType::OR) {
        // While an instance is set, a new RatingSystem treats itself as a duplicate and destroys
        // itself, so the link is cleared before the new one is created.
        RatingSystem::Instance = nullptr;
        // Walks a copy of the roots, because destroying an object changes the scene's own list.
        for (GameObject* r : std::vector<GameObject*>(world.scene().roots())) world.scene().DestroyNow(r);
        Clock::Set(at);
        GameObject& holder = world.Create("Services");
        GameObject& obj = world.Create("RatingSystem", &holder.transform());
        // Stays hidden until the condition type, the events and the dialogue are set. Show and the
        // following Step then start the system with its full configuration.
        obj.Hide();
        auto& rs = obj.AddComponent<RatingSystem>();
        rs.LaunchConditionType = type;
        // Three GameComplete reports or two AnyCoinPurchase reports bring up the event prompt.
        rs.RatingEvents = Array<RateEvent>{{"GameComplete", 3}, {"AnyCoinPurchase", 2}};
        GameObject& dialogue = world.Create("RatingDialogue", &obj.transform());
        dialogue.Hide();
        dialogue.AddComponent<RatingDialogueHandler>();
        rs.RatingDialoguePrefab = &dialogue;
        obj.Show();
        world.Step();
        return rs;
    }
    // Gives null when no prompt is open, so tests assert on the result before they use it.
    RatingDialogueHandler* Dialogue(RatingSystem& rs) {
        GameObject* d = rs.RatingDialogueInstance.get();
        return d ? d->GetComponent<RatingDialogueHandler>() : nullptr;
    }
    DateTime Day(int day, int hour = 10) { return DateTime::FromCivil(2024, 3, day, hour, 0, 0); }
    int storeOpened = 0;
};

TEST_F(RatingSystemTest, FirstLaunchCountsAndStartsTheClocksWithoutAPrompt) {
    auto& rs = Launch(Day(10));
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 1);
    EXPECT_EQ(rs.LaunchCount, 1);
    EXPECT_FALSE(rs.RatingDialogueInstance);
    EXPECT_EQ(PlayerState::GetString("DayBasedRatingTimeStart"), "03/10/2024 10:00:00");
    EXPECT_EQ(PlayerState::GetString("LastLaunchTime"), "03/10/2024 10:00:00");
    EXPECT_TRUE(world.log().Contains("Game Is Launching For The First Time"));
    EXPECT_TRUE(world.log().Contains("Testing Launch ConditionsNone"));
    EXPECT_EQ(RatingSystem::Instance.get(), &rs);
    EXPECT_TRUE(rs.gameObject().keptOnSceneLoad());
    // Launch placed the object under Services, so a null parent shows that it has moved itself to
    // the top level.
    EXPECT_EQ(rs.transform().parent(), nullptr);
}

TEST_F(RatingSystemTest, TheSixthLaunchPromptsAndRestartsTheCount) {
    // The clock stands still at 10:00, so no hours pass and only the launch count can cause the
    // prompt. Launches one to five stay quiet.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Launch(Day(10)).RatingDialogueInstance) << i;
    auto& rs = Launch(Day(10));
    auto* d = Dialogue(rs);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Type, RatingDialogueType::LaunchCountBased);
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 0);
    // The dialogue slows time in its own update, so one step must pass before the time scale can
    // be checked.
    world.Step();
    EXPECT_FLOAT_EQ(world.engine().timeScale(), 0.1f);  // slow motion while it is open
    d->NotNowButtonPressed();
    world.Step();
    EXPECT_FLOAT_EQ(world.engine().timeScale(), 1);
    EXPECT_FALSE(rs.RatingDialogueInstance);
    EXPECT_TRUE(world.log().Contains("Script was destroyed"));
}

TEST_F(RatingSystemTest, FourHoursAfterTheDayStartPromptsAndRestartsThatPeriod) {
    Launch(Day(10, 8));
    // From 08:00 to 11:59 is one minute short of four hours. The launch at 12:00 reaches the limit
    // exactly, and that is enough.
    auto& early = Launch(DateTime::FromCivil(2024, 3, 10, 11, 59, 0));
    EXPECT_FALSE(early.RatingDialogueInstance);
    auto& rs = Launch(Day(10, 12));
    ASSERT_TRUE(Dialogue(rs));
    EXPECT_EQ(Dialogue(rs)->Type, RatingDialogueType::DayBased);
    EXPECT_EQ(PlayerState::GetString("DayBasedRatingTimeStart"), "03/10/2024 12:00:00");
    // The day prompt restarts only its own period: all three launches are still counted.
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 3);
}

TEST_F(RatingSystemTest, BothConditionsUnderOrGiveOneLaunchCountPromptAndRestartBoth) {
    for (int i = 0; i < 5; ++i) Launch(Day(10, 8));
    // This is the sixth launch and it comes five hours after the first, so both conditions hold at
    // once. The launch count decides the dialogue's type, and both periods restart.
    auto& rs = Launch(Day(10, 13));
    ASSERT_TRUE(Dialogue(rs));
    EXPECT_EQ(Dialogue(rs)->Type, RatingDialogueType::LaunchCountBased);
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 0);
    EXPECT_EQ(PlayerState::GetString("DayBasedRatingTimeStart"), "03/10/2024 13:00:00");
    EXPECT_EQ(world.scene().FindAll<RatingDialogueHandler>().size(), 1u);
}

TEST_F(RatingSystemTest, AndWithOnlyOneConditionPromptsNothingAndResetsNothing) {
    // The sixth launch meets the count but no time has passed. Under AND nothing is reset, so the
    // count stays at 6 and the day start at 08:00.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Launch(Day(10, 8), ConditionType::AND).RatingDialogueInstance);
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 6);
    EXPECT_EQ(PlayerState::GetString("DayBasedRatingTimeStart"), "03/10/2024 08:00:00");
    // The seventh launch comes four hours after the start. Now both conditions hold and the prompt
    // appears, again with the launch count as its type.
    auto& rs = Launch(Day(10, 12), ConditionType::AND);
    ASSERT_TRUE(Dialogue(rs));
    EXPECT_EQ(Dialogue(rs)->Type, RatingDialogueType::LaunchCountBased);
}

TEST_F(RatingSystemTest, RemindMeLaterOnALaunchPromptWaitsForTwelveLaunches) {
    for (int i = 0; i < 5; ++i) Launch(Day(10));
    auto& rs = Launch(Day(10));
    Dialogue(rs)->RemindMeLatterButtonPressed();
    world.Step();
    EXPECT_EQ(PlayerState::GetInt("LaunchCountRemindMeLatterStarted"), 1);
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 0);
    EXPECT_FLOAT_EQ(world.engine().timeScale(), 1);
    // Launches 1 to 11 after the reminder stay quiet, although the sixth would have prompted
    // without it.
    for (int i = 1; i < 12; ++i) EXPECT_FALSE(Launch(Day(10)).RatingDialogueInstance) << i;
    auto& twelfth = Launch(Day(10));
    ASSERT_TRUE(Dialogue(twelfth));
    EXPECT_EQ(Dialogue(twelfth)->Type, RatingDialogueType::LaunchCountBased);
}

TEST_F(RatingSystemTest, EventsPromptAtTheirLimitUnlessTheGameWasRated) {
    auto& rs = Launch(Day(10));
    RatingSystem::Report("GameComplete");
    RatingSystem::Report("GameComplete");
    EXPECT_FALSE(rs.RatingDialogueInstance);
    EXPECT_EQ(PlayerState::GetInt("GameComplete"), 2);
    // The third report reaches the limit of 3: the dialogue opens and the counter goes back to 0.
    RatingSystem::Report("GameComplete");
    EXPECT_TRUE(world.log().Contains("Events Occured 3 Total Events To Occor 3 Event Name is GameComplete"));
    EXPECT_EQ(PlayerState::GetInt("GameComplete"), 0);
    auto* d = Dialogue(rs);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Type, RatingDialogueType::EventBaseds);
    RatingSystem::Report("MainMenuExit");  // not configured: ignored
    EXPECT_FALSE(PlayerState::Shared().HasKey("MainMenuExit"));

    d->RateButtonPressed();
    world.Step();
    EXPECT_EQ(storeOpened, 1);
    EXPECT_EQ(PlayerState::GetInt("RatingSystemDisabled"), 1);
    // Three reports would be enough for another prompt. With RatingSystemDisabled set, no dialogue
    // appears.
    for (int i = 0; i < 3; ++i) RatingSystem::Report("GameComplete");
    EXPECT_EQ(PlayerState::GetInt("GameComplete"), 0);
    EXPECT_FALSE(rs.RatingDialogueInstance);
    EXPECT_TRUE(world.log().Contains("Showing Event Based Rating Dialogue"));
}

TEST_F(RatingSystemTest, LaunchPromptsComeBackAfterRating) {
    // The flag that silences event prompts does not hold back launch prompts: the sixth launch
    // asks again.
    PlayerState::SetInt("RatingSystemDisabled", 1);
    for (int i = 0; i < 5; ++i) Launch(Day(10));
    EXPECT_TRUE(Launch(Day(10)).RatingDialogueInstance);
}

TEST_F(RatingSystemTest, RemindMeLaterOnAnEventPromptStartsBothReminders) {
    auto& rs = Launch(Day(10));
    // A count above zero makes the reset by the reminder visible: 4 becomes 0 below.
    PlayerState::SetInt("LaunchedCount", 4);
    RatingSystem::Report("AnyCoinPurchase");
    RatingSystem::Report("AnyCoinPurchase");
    ASSERT_TRUE(Dialogue(rs));
    // Moving the clock on by a day shows that the day period restarts at the moment of the button
    // press, not at the launch.
    Clock::Set(Day(11));
    Dialogue(rs)->RemindMeLatterButtonPressed();
    EXPECT_EQ(PlayerState::GetInt("LaunchCountRemindMeLatterStarted"), 1);
    EXPECT_EQ(PlayerState::GetInt("DayBasedRatingRemindMeLatterStarted"), 1);
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 0);
    EXPECT_EQ(PlayerState::GetString("DayBasedRatingTimeStart"), "03/11/2024 10:00:00");
}

TEST_F(RatingSystemTest, ADuplicateDestroysItselfAndThePurchaseEventReachesTheInstance) {
    auto& rs = Launch(Day(10));
    GameObject& dup = world.Create("RatingSystem2");
    dup.AddComponent<RatingSystem>();
    // The link turns null when its object is destroyed, so the check never touches the dead
    // object.
    Link<GameObject> dupLink = &dup;
    world.Step();
    EXPECT_FALSE(dupLink);
    EXPECT_EQ(RatingSystem::Instance.get(), &rs);
    EXPECT_EQ(PlayerState::GetInt("LaunchedCount"), 1);  // its launch test never ran
    EXPECT_TRUE(world.log().Contains("DestroyingRatingSystem2"));

    PlayerState::SetInt("TotalCoins", 1000);
    // The purchase reports AnyCoinPurchase through ProductInfo. One report is below the limit of
    // 2, so the counter stays at 1 with no prompt to reset it.
    ProductInfo p = MakeProduct(3, "Concrete Pipe Load", true, 10, 0);
    p.TryPurchaseWithCoins();
    EXPECT_EQ(PlayerState::GetInt("AnyCoinPurchase"), 1);
}

TEST_F(RatingSystemTest, AnUnreadableDayStartCountsAsLongAgo) {
    Launch(Day(10));
    // The text is not a date, so the four hours count as passed although the clock has not moved.
    // With only two launches, the day condition alone can cause this prompt.
    PlayerState::SetString("DayBasedRatingTimeStart", "tomorrow");
    auto& rs = Launch(Day(10));
    ASSERT_TRUE(Dialogue(rs));
    EXPECT_EQ(Dialogue(rs)->Type, RatingDialogueType::DayBased);
}

}  // namespace
}  // namespace gw::test
