/*
 * Runs the daily reward check against a clock the tests control, and follows the reward ladder
 * from opening the dialogue to claiming, waiting and starting over. The fixture builds a scene
 * with a hidden dialogue template and the check that opens it. RunCheck plays one launch, and
 * Relaunch plays a later one at a given time. Stored player state is what links launches: the last
 * claim time and the index of the next rung decide whether a reward is due. Process state must be
 * reset between launches, because the check runs once per run.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/storage/saved_time.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/uifx/shine_effect.h"
#include "progression/daily_reward_dialogue_handler.h"
#include "progression/daily_rewards_handler.h"
#include "progression_fixture.h"

namespace gw::test {
namespace {

// This helper and the two after it set the reward type and the one field that belongs to it, and
// leave the rest at their defaults.
DailyReward Coins(int n) {
    DailyReward r;
    r.Reward = RewardType::Coins;
    r.CoinsToGive = n;
    return r;
}
DailyReward Diamonds(int n) {
    DailyReward r;
    r.Reward = RewardType::Diamonds;
    r.DiamondsToGive = n;
    return r;
}
DailyReward Product(int id) {
    DailyReward r;
    r.Reward = RewardType::Product;
    r.ProductIdToGive = id;
    return r;
}

class DailyRewardsTest : public ProgressionTest {
protected:
    DailyRewardsTest() { BuildTemplate(); }

    // Builds a whole scene so that Relaunch can do it again after destroying the old one. The
    // dialogue and the cell are templates and stay hidden.
    void BuildTemplate() {
        GameObject& canvas = world.Create("Canvas");
        GameObject& dialogue = world.Create("DailyRewardDialogue", &canvas.transform());
        dialogue.Hide();
        auto& h = dialogue.AddComponent<DailyRewardDialogueHandler>();
        // Seven rungs with indices 0 to 6. Later tests rely on 5 diamonds at index 1, product 3 at
        // index 2 and 500 coins at index 6.
        h.Rewards = Array<DailyReward>{Coins(100), Diamonds(5), Product(3), Coins(200), Coins(300), Diamonds(10), Coins(500)};
        h.TimeDisplay = &AddText("Time", &dialogue.transform());
        h.Claim = &world.Create("Claim", &dialogue.transform());
        h.NoClaim = &world.Create("NoClaim", &dialogue.transform());
        h.ClaimObjectGlow = &world.Create("Glow", &dialogue.transform());
        GameObject& cell = world.Create("Cell", &dialogue.transform());
        cell.Hide();
        // A cell 200 wide and the spacing of 20 make a pitch of 220 per rung. Half of the 1000
        // wide viewport is 500, and the scroll positions checked below come from these numbers.
        cell.AddComponent<RectTransform>().sizeDelta = {200, 260};
        auto& ui = cell.AddComponent<DailyRewardUI>();
        ui.Heading = &AddText("Heading", &cell.transform());
        ui.Name = &AddText("Name", &cell.transform());
        ui.Ammount = &AddText("Ammount", &cell.transform());
        ui.Icon = &world.Create("Icon", &cell.transform()).AddComponent<Image>();
        ui.Claimed = &world.Create("Claimed", &cell.transform());
        ui.Claimed->Hide();
        h.RewardCellPrefab = &cell;
        GameObject& viewport = world.Create("Viewport", &dialogue.transform());
        viewport.AddComponent<RectTransform>().sizeDelta = {1000, 300};
        GameObject& row = world.Create("Row", &viewport.transform());
        row.AddComponent<RectTransform>();
        row.AddComponent<HorizontalLayoutGroup>().spacing = 20;
        h.RewardCellsParent = &row;

        // The check is added last, when the template it opens is complete, and it starts on the
        // next step.
        auto& check = world.Add<DailyRewardsHandler>("DailyRewards");
        check.DailyRewardDialoguePrefab = &dialogue;
        handlerObject = &check.gameObject();
    }

    // Starts the scene's check; returns the opened dialogue, if any.
    DailyRewardDialogueHandler* RunCheck() {
        // The first step runs the check, and the second lets the opened dialogue start and fill
        // its cells.
        world.Step();
        // The component is looked up afresh because the check may have removed itself. That case
        // and a check that opened nothing both return null.
        auto* check = handlerObject->GetComponent<DailyRewardsHandler>();
        if (!check || !check->dialogue()) return nullptr;
        world.Step();
        return check->dialogue()->GetComponent<DailyRewardDialogueHandler>();
    }
    // A later launch: a new scene, a new check, the clock at `at`.
    DailyRewardDialogueHandler* Relaunch(DateTime at) {
        // Loops over a copy of the roots, since destroying one changes the scene's own list.
        for (GameObject* r : std::vector<GameObject*>(world.scene().roots())) world.scene().DestroyNow(r);
        // Without this reset the check would count as already done in this run and open nothing.
        // Player state is kept, as it would be on a device.
        DailyRewardsHandler::ResetProcessState();
        Clock::Set(at);
        BuildTemplate();
        return RunCheck();
    }
    // Collects the cells in rung order, so an index here is the same as a reward index.
    std::vector<DailyRewardUI*> Cells(DailyRewardDialogueHandler& d) {
        std::vector<DailyRewardUI*> out;
        for (auto& r : d.Rewards) out.push_back(r.UI.get());
        return out;
    }

    GameObject* handlerObject = nullptr;
};

TEST_F(DailyRewardsTest, FirstRunOffersDayOneEvenWithoutAlwaysShow) {
    auto* d = RunCheck();
    ASSERT_TRUE(d);
    // With no stored claim, the check itself must write index 0 both as the next rung and as the
    // one to show now.
    EXPECT_EQ(PlayerState::GetInt("NextDailyRewardToShowIndex"), 0);
    EXPECT_EQ(PlayerState::GetInt("DailyRewardToShowNow"), 0);
    EXPECT_EQ(d->currentRewardIndex(), 0);
    EXPECT_TRUE(d->Claim->shown());
    EXPECT_FALSE(d->NoClaim->shown());
    auto cells = Cells(*d);
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[0]->Heading->text, "Today");
    EXPECT_EQ(cells[1]->Heading->text, "Day 2");
    EXPECT_EQ(cells[1]->Name->text, "Diamonds");
    EXPECT_EQ(cells[2]->Name->text, "Concrete Pipe Load");
    EXPECT_EQ(cells[2]->Ammount->text, "4");
    // The glow sits behind the due rung and its parts shine.
    EXPECT_TRUE(d->ClaimObjectGlow->shown());
    // The glow is moved under the cell of the due rung, so it follows that cell when the row
    // scrolls.
    EXPECT_EQ(d->ClaimObjectGlow->transform().parent(), &cells[0]->transform());
    ShineEffect* shine = cells[0]->Name->gameObject().GetComponent<ShineEffect>();
    ASSERT_TRUE(shine);
    EXPECT_FLOAT_EQ(shine->width, 0.192f);
    EXPECT_FLOAT_EQ(shine->rotation, 135);
    EXPECT_FLOAT_EQ(shine->brightness, 0.85f);
    EXPECT_FLOAT_EQ(shine->gloss, 0.25f);
    EXPECT_TRUE(shine->play && shine->loop);
    EXPECT_FLOAT_EQ(shine->duration, 2);
    EXPECT_FLOAT_EQ(shine->loopDelay, 1);
    // Nothing claimed: the first rung is centred, x = -0.5(s+w) + 0.5W.
    EXPECT_FLOAT_EQ(d->RewardCellsParent->transform().localPosition().x, -110 + 500);
}

TEST_F(DailyRewardsTest, ClaimingCreditsMovesOnAndTheNextDayFollowsTheThreshold) {
    PlayerState::SetInt("TotalCoins", 30);
    auto* d = RunCheck();
    ASSERT_TRUE(d);
    // Time is slowed down beforehand so that the check further down can prove that claiming sets
    // the scale back to 1.
    world.engine().SetTimeScale(0.01f);
    d->ClaimDailyReward();
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 130);
    // The claim time is stored with the month first, and later launches measure the wait from it.
    EXPECT_EQ(PlayerState::GetString("LastSavedTime"), "03/10/2024 10:00:00");
    EXPECT_EQ(PlayerState::GetInt("NextDailyRewardToShowIndex"), 1);
    EXPECT_FLOAT_EQ(world.engine().timeScale(), 1);
    EXPECT_TRUE(world.log().Contains("Congratulations You Have Recieved 100 Coins"));

    // One minute short of 24 hours opens nothing, and -1 is stored to say that no rung is due.
    EXPECT_EQ(Relaunch(DateTime::FromCivil(2024, 3, 11, 9, 59, 0)), nullptr);
    EXPECT_EQ(PlayerState::GetInt("DailyRewardToShowNow"), -1);
    // Exactly 24 h when the check runs, one 17 ms frame after the launch: not yet due.
    EXPECT_EQ(Relaunch(DateTime::FromCivil(2024, 3, 11, 9, 59, 59, 983)), nullptr);

    // A minute past the 24 hours the second rung is due, and the rung before it is marked as
    // claimed.
    auto* next = Relaunch(DateTime::FromCivil(2024, 3, 11, 10, 1, 0));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->currentRewardIndex(), 1);
    auto cells = Cells(*next);
    EXPECT_TRUE(cells[0]->Claimed->shown());
    EXPECT_FALSE(cells[1]->Claimed->shown());
    EXPECT_EQ(cells[1]->Heading->text, "Today");
    // One rung further along moves the row left by one pitch of 220, from 390 to 170.
    EXPECT_FLOAT_EQ(next->RewardCellsParent->transform().localPosition().x, -110 - 220 + 500);
    next->ClaimDailyReward();
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), 5);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 130);

    // Many missed days still offer only the next rung: a product, credited on the catalogue record.
    PlayerState::SetInt("Product3", 3);
    // About 40 days have passed, yet the index moves from 1 to 2 and no further.
    auto* late = Relaunch(DateTime::FromCivil(2024, 4, 20, 8, 0, 0));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->currentRewardIndex(), 2);
    late->ClaimDailyReward();
    // The product's reward is 4 units, the amount its cell showed on the first run, so 3 becomes
    // 7.
    EXPECT_EQ(PlayerState::GetInt("Product3"), 7);
    EXPECT_TRUE(world.log().Contains("Congratulations You Have Recieved Concrete Pipe Load"));
}

TEST_F(DailyRewardsTest, AfterTheLastRungTheLadderStartsAgainWithNoClaimedMarks) {
    // The claim lies 48 hours before the fixture's clock, so the last rung is due.
    PlayerState::SetString("LastSavedTime", "03/08/2024 10:00:00");
    PlayerState::SetInt("NextDailyRewardToShowIndex", 6);
    auto* d = RunCheck();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->currentRewardIndex(), 6);
    EXPECT_TRUE(Cells(*d)[5]->Claimed->shown());
    d->ClaimDailyReward();
    // Claiming index 6 of seven rungs wraps the next index to 0.
    EXPECT_EQ(PlayerState::GetInt("NextDailyRewardToShowIndex"), 0);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 500);

    auto* again = Relaunch(DateTime::FromCivil(2024, 3, 11, 10, 30, 0));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->currentRewardIndex(), 0);
    // Claimed marks belong to rungs before the current one, and at index 0 there are none.
    for (DailyRewardUI* c : Cells(*again)) EXPECT_FALSE(c->Claimed->shown());
}

TEST_F(DailyRewardsTest, TheCountdownShowsTheTimeLeftAndOffersTheRewardWhenItRunsOut) {
    // The shared settings are copied and one flag is changed, so the other values stay as they
    // were.
    auto settings = std::make_unique<VANTGameplaySettings>(VANTGameplaySettings::Instance());
    settings->AlwaysShowDailyRewardOnStart = true;
    VANTGameplaySettings::SetShared(std::move(settings));
    // The fixture's clock stands at 10:00 on the next day, which leaves 60 s of the 24 hours. The
    // frames needed to open the dialogue bring the display to 59 s.
    PlayerState::SetString("LastSavedTime", "03/09/2024 10:01:00");
    PlayerState::SetInt("NextDailyRewardToShowIndex", 1);
    auto* d = RunCheck();  // 23 h 59 min after the claim
    ASSERT_TRUE(d);
    // Nothing is due yet, so the index is -1. The dialogue opened only because of the flag set
    // above.
    EXPECT_EQ(d->currentRewardIndex(), -1);
    EXPECT_TRUE(d->NoClaim->shown());
    EXPECT_FALSE(d->Claim->shown());
    EXPECT_EQ(d->TimeDisplay->text, "00:00:59");
    EXPECT_TRUE(world.log().ContainsPart("Hours 0 Minutes 0 Seconds 5"));

    // 61 s outlast the remaining wait, so the open dialogue has to switch to the claim state by
    // itself.
    world.RunFor(61);
    EXPECT_EQ(d->currentRewardIndex(), 1);
    EXPECT_TRUE(d->Claim->shown());
    EXPECT_FALSE(d->NoClaim->shown());
    EXPECT_EQ(PlayerState::GetInt("DailyRewardToShowNow"), 1);

    // Whole days are dropped from the display: 30 hours less 24 leaves 6.
    EXPECT_EQ(DailyRewardDialogueHandler::FormatCountdown(30 * 3600.0), "06:00:00");
    EXPECT_EQ(DailyRewardDialogueHandler::FormatCountdown(60.0), "00:01:00");
}

TEST_F(DailyRewardsTest, ALongThresholdCountsDownInHoursWithinTheDay) {
    auto settings = std::make_unique<VANTGameplaySettings>(VANTGameplaySettings::Instance());
    settings->AlwaysShowDailyRewardOnStart = true;
    settings->HoursToCheckBeforeNextReward = 48;
    VANTGameplaySettings::SetShared(std::move(settings));
    PlayerState::SetString("LastSavedTime", "03/09/2024 16:00:00");  // 18 h ago, 30 h left
    auto* d = RunCheck();
    ASSERT_TRUE(d);
    // 48 hours less 18 leaves 30, shown as 6 hours within the day. A frame later that reads 05:59,
    // and the seconds are cut off because they depend on the frames run.
    EXPECT_EQ(d->TimeDisplay->text.substr(0, 5), "05:59");  // one frame has passed
}

TEST_F(DailyRewardsTest, TheCheckRunsOncePerRunAndClosingClaimsNothing) {
    auto* d = RunCheck();
    ASSERT_TRUE(d);
    d->CloseButtonPressed();
    world.Step();
    // Closing must not store a claim time, or the reward would be lost for a day.
    EXPECT_EQ(PlayerState::GetString("LastSavedTime"), "");
    // Entering the scene again in the same run.
    for (GameObject* r : std::vector<GameObject*>(world.scene().roots())) world.scene().DestroyNow(r);
    // The scene is rebuilt without resetting the process state, so the second check of this run
    // must open nothing.
    BuildTemplate();
    EXPECT_EQ(RunCheck(), nullptr);
}

TEST_F(DailyRewardsTest, SwitchedOffTheCheckRemovesItselfAndWritesNothing) {
    // Starts from default settings, with just the rewards switched off.
    auto settings = std::make_unique<VANTGameplaySettings>();
    settings->DailyRewards = false;
    VANTGameplaySettings::SetShared(std::move(settings));
    // The link turns false once its object is destroyed, which a plain pointer could not show.
    Link<GameObject> check = handlerObject;
    // Steps directly instead of calling RunCheck, which would use the plain pointer after the
    // object is gone.
    world.Step(2);
    EXPECT_FALSE(check);
    // An empty store shows that the check stopped before writing its indices.
    EXPECT_EQ(PlayerState::Shared().size(), 0u);
}

TEST_F(DailyRewardsTest, AnUnreadableClaimTimeMakesTheRewardDue) {
    // The date has the year first and a T before the time, unlike the stored month-first form, so
    // it cannot be read back. The stored index 4 must survive and be offered.
    PlayerState::SetString("LastSavedTime", "2024-03-10T10:00");
    PlayerState::SetInt("NextDailyRewardToShowIndex", 4);
    auto* d = RunCheck();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->currentRewardIndex(), 4);
}

}  // namespace
}  // namespace gw::test
