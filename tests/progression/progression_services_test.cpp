/*
 * Runs the video offer, the rating dialogue and the store page against the simulated ad network.
 * The simulation, the ad network and the settings are global, so the fixture resets them around
 * every test. A test fixes the video outcome through Network before it adds an offer, then lets
 * simulated time pass so that the offer can find a video and the video can end. Results are read
 * from the saved coins and from the world's log.
 */
#include <gtest/gtest.h>

#include "ads/vant_settings.h"
#include "platform/adsdk/ad_simulation.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/core/run_config.h"
#include "progression/products_purchase_handler.h"
#include "progression/rating_system.h"
#include "progression_fixture.h"
#include "support/tamba_ad_videos.h"

namespace gw::test {
namespace {

using adsdk::AdSimulation;

// The offer and the rating dialogue with nothing installed: the ad controller's real video and links,
// over the simulated TambaAd network.
class ProgressionServicesTest : public ProgressionTest {
protected:
    ProgressionServicesTest() {
        AdSimulation::Get().Reset();
        // A fixed seed makes the simulated draws the same on every run.
        AdSimulation::Get().Seed(5);
        adsdk::TambaAds::Reset();
        world.engine().AddSystem(&overlays);
    }
    ~ProgressionServicesTest() override {
        adsdk::TambaAds::Reset();
        AdSimulation::Get().Reset();
        // The world comes from the base fixture and outlives this class's members, so the system
        // must leave the engine before overlays is destroyed.
        world.engine().RemoveSystem(&overlays);
        VANTSettings::Reset();
    }
    void Network(double finished, double skipped, double failed, double fill = 1) {
        UseTambaAdVideos(finished, skipped, failed, fill);
        adsdk::TambaAds::Initialize("game", false);
    }
    WatchVideoGetCoins& Offer() {
        auto& offer = world.Add<WatchVideoGetCoins>("WatchVideo");
        offer.UI = &world.Create("Offer");
        return offer;
    }
    adsdk::AdOverlays overlays{true};
};

TEST_F(ProgressionServicesTest, AWatchedVideoPaysTenThousandCoinsOnceAndOtherEndingsNothing) {
    struct Case {
        double finished, skipped, failed;
        int coins;
    };
    // Only the finished video pays: 120 + 10000 = 10120. A skipped or failed one leaves the 120 as
    // it was.
    for (const Case& c : {Case{1, 0, 0, 10120}, Case{0, 1, 0, 120}, Case{0, 0, 1, 120}}) {
        // The outcome changes with each round, so the network starts anew before it is initialized
        // again.
        adsdk::TambaAds::Reset();
        Network(c.finished, c.skipped, c.failed);
        auto& offer = Offer();
        world.RunFor(1.5);
        ASSERT_TRUE(offer.CanShow);
        ASSERT_TRUE(offer.UI->shown());
        PlayerState::SetInt("TotalCoins", 120);
        offer.WatchVideoAndGetCoins();
        world.RunFor(7);
        EXPECT_EQ(PlayerState::GetInt("TotalCoins"), c.coins) << "finished " << c.finished;
        // Removes this round's offer so that the next round does not run with two of them.
        world.scene().DestroyNow(&offer.gameObject());
    }
}

TEST_F(ProgressionServicesTest, TheOfferStaysHiddenWhileNoVideoIsReadyAndPressingItStartsNothing) {
    Network(1, 0, 0, 0);
    auto& offer = Offer();
    world.RunFor(3);
    EXPECT_FALSE(offer.CanShow);
    EXPECT_FALSE(offer.UI->shown());
    PlayerState::SetInt("TotalCoins", 120);
    // Calls the handler directly although the offer is hidden, which shows that the press itself
    // is refused and not just the button.
    offer.WatchVideoAndGetCoins();
    world.RunFor(7);
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 120);
    EXPECT_TRUE(AdSimulation::Get().overlays().empty());
}

TEST_F(ProgressionServicesTest, TheRateButtonOpensTheGamesStorePageThroughTheAdLinks) {
    VANTSettings::SetANDROID_PACKAGE("com.groundworks.site");
    // With a default run configuration the address is logged as headless, and the test reads it
    // from there.
    RunConfig::SetCurrent(RunConfig{});
    GameObject& dialogue = world.Create("RatingDialogue");
    auto& handler = dialogue.AddComponent<RatingDialogueHandler>();
    world.Step();
    handler.RateButtonPressed();
    EXPECT_TRUE(
        world.log().ContainsPart("Open address (headless): market://details?id=com.groundworks.site"));
    EXPECT_EQ(PlayerState::GetInt("RatingSystemDisabled"), 1);
}

TEST_F(ProgressionServicesTest, AnUnusablePackageNameOpensNothing) {
    // Blanks and shell characters do not belong in a package name, so no address may be built from
    // it.
    VANTSettings::SetANDROID_PACKAGE("x; rm -rf ~");
    RunConfig::SetCurrent(RunConfig{});
    StorePage::Open();
    EXPECT_FALSE(world.log().ContainsPart("Open address"));
    EXPECT_TRUE(world.log().ContainsPart("Cannot open the store page"));
}

}  // namespace
}  // namespace gw::test
