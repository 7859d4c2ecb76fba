/*
 * Plays simulated rewarded videos from request to reward and checks who gets coins. The fixture
 * resets the shared ad simulation and ad SDK, fixes the random seed and chooses the video outcome;
 * Ready then initializes the SDK and lets the placement load. Showing a video puts an overlay in
 * the simulation, and stepping the world carries it to its end, where the result reaches the log,
 * the coin balance or a callback. The SDK must be reset before another outcome is tried, since its
 * state outlives a single case.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ads/ad_initializer.h"
#include "ads/tamba_ads_rewarded_button.h"
#include "platform/adsdk/ad_simulation.h"
#include "platform/adsdk/immediate_ui.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/storage/player_state.h"
#include "support/tamba_ad_videos.h"
#include "support/test_world.h"

namespace gw {
namespace {

using adsdk::AdSimulation;

class RewardedVideoTest : public ::testing::Test {
protected:
    RewardedVideoTest() {
        PlayerState::SetShared(nullptr);
        AdSimulation::Get().Reset();
        AdSimulation::Get().Seed(3);
        adsdk::TambaAds::Reset();
        world.engine().AddSystem(&overlays);
        Use(1, 0, 0);
    }
    ~RewardedVideoTest() override {
        adsdk::TambaAds::Reset();
        AdSimulation::Get().Reset();
        // The engine holds only a pointer to the overlays member, so it is removed before that
        // member is destroyed.
        world.engine().RemoveSystem(&overlays);
    }
    void Use(double finished, double skipped, double failed) {
        test::UseTambaAdVideos(finished, skipped, failed);
    }
    // Waits 1.5 simulated seconds for the placement to load. It returns void because ASSERT_TRUE
    // leaves the function it stands in with a plain return.
    void Ready() {
        adsdk::TambaAds::Initialize("game", false);
        world.RunFor(1.5);
        ASSERT_TRUE(AdInitializer::CanShowTambaAdIncentivized());
    }
    test::TestWorld world{0.1};
    adsdk::AdOverlays overlays{true};
};

TEST_F(RewardedVideoTest, FinishedVideoAddsTenThousandCoinsSkippedOrFailedNone) {
    struct Case {
        double finished, skipped, failed;
        int coins;
        const char* line;
    };
    // Each row gives the whole share to one outcome, so the result does not depend on the draw.
    // Only the finished video pays: 120 + 10000 = 10120.
    for (const Case& c : {Case{1, 0, 0, 10120, "The ad was successfully shown."},
                          Case{0, 1, 0, 120, "The ad was skipped before reaching the end."},
                          Case{0, 0, 1, 120, "The ad failed to be shown."}}) {
        adsdk::TambaAds::Reset();
        // Without clearing, a line logged by an earlier row could satisfy this row's check.
        world.log().Clear();
        Use(c.finished, c.skipped, c.failed);
        PlayerState::SetInt("TotalCoins", 120);
        Ready();
        AdInitializer::ShowTambaAdIncentivizedGetCoins();
        EXPECT_FALSE(AdInitializer::CanShowTambaAdIncentivized()) << "not ready while it plays";
        world.RunFor(6);
        EXPECT_EQ(PlayerState::GetInt("TotalCoins"), c.coins) << c.line;
        EXPECT_TRUE(world.log().Contains(c.line));
    }
}

TEST_F(RewardedVideoTest, NotReadyStartsNothingAndOnlyTheCallbackHears) {
    PlayerState::SetInt("TotalCoins", 120);
    AdInitializer::ShowTambaAdIncentivizedGetCoins();
    AdInitializer::ShowTambaAdIncentivized();
    // An empty optional differs from false, so the comparison below also fails if the callback is
    // never called. No step lies between, so the answer has to come during the call itself.
    std::optional<bool> played;
    AdInitializer::ShowTambaAdIncentivized([&](bool p) { played = p; });
    EXPECT_EQ(played, false);
    world.RunFor(1);
    EXPECT_TRUE(AdSimulation::Get().overlays().empty());
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 120);
}

TEST_F(RewardedVideoTest, ReadinessDropsWhenThePlacementExpires) {
    adsdk::NetworkSimulation n;
    n.loadSecondsMin = n.loadSecondsMax = 1;
    n.expirySeconds = 10;
    adsdk::SimulationSettings s;
    s.networks["TambaAd"] = n;
    AdSimulation::Get().Configure(s);
    Ready();
    // The placement loads after 1 second and lasts 10, so it is ready at 1.5 seconds and gone by
    // 11.5.
    world.RunFor(10);
    EXPECT_FALSE(AdInitializer::CanShowTambaAdIncentivized());
}

TEST_F(RewardedVideoTest, CoinsNeverWrapPastTheLargestBalance) {
    // Only 5 coins fit below the limit, so the 10000 coin reward has to stop at the maximum
    // instead of overflowing to a negative balance.
    PlayerState::SetInt("TotalCoins", std::numeric_limits<std::int32_t>::max() - 5);
    AdInitializer::PurchaseCoinsVideoPlay();
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(RewardedVideoTest, ButtonWaitsThenShowsTheVideoAndLogsTheIncentive) {
    auto& button = world.Add<TambaAdsRewardedButton>("button");
    world.Step();
    adsdk::ImmediateUi::DrawAll();
    EXPECT_EQ(adsdk::ImmediateUi::drawnLabels(), std::vector<std::string>{"Waiting..."});
    Ready();
    adsdk::ImmediateUi::DrawAll();
    EXPECT_EQ(adsdk::ImmediateUi::drawnLabels(), std::vector<std::string>{"Show Ad"});
    PlayerState::SetInt("TotalCoins", 120);
    adsdk::ImmediateUi::PressNext("Show Ad");
    // The first draw takes the queued press and starts the video; the second shows what the button
    // draws while the video is up.
    adsdk::ImmediateUi::DrawAll();
    adsdk::ImmediateUi::DrawAll();
    EXPECT_TRUE(adsdk::ImmediateUi::drawnLabels().empty()) << "hidden behind the video";
    world.RunFor(6);
    EXPECT_TRUE(world.log().Contains("Incentivize User"));
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 120) << "the button's video carries no coins";
    button.gameObject().Hide();
    adsdk::ImmediateUi::DrawAll();
    EXPECT_TRUE(adsdk::ImmediateUi::drawnLabels().empty());
}

}  // namespace
}  // namespace gw
