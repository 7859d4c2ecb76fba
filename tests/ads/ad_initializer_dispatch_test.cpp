/*
 * Checks how the ad controller starts the networks, shows and hides the banner, and moves on when
 * a network has nothing to show, using simulated networks and no settings server. A test edits a
 * network's simulated behaviour, applies it, starts a controller for one frame and then advances
 * network time until loads have been answered. Game time and network time are moved by separate
 * calls, so a test that needs both a loaded ad and an open time gate has to move both. Results are
 * read from the simulation's overlays, the SDK flags, the shared ad state and the log. The closing
 * test uses plain worlds without the fixture, because it is about what survives from one world to
 * the next.
 */
#include <gtest/gtest.h>

#include "ads/ad_initializer_fixture.h"
#include "ads/du_vessa_ad_handler.h"
#include "settings/vant_gameplay_settings.h"

namespace gw {
namespace {

using T = AdvertisementType;

// Networks initialized the way a run does it (no settings server, so the fetch ends at once) on simulated
// networks that answer every load after 0.1 s and close every ad after 1 s.
class AdInitializerDispatchTest : public test::AdsTest {
protected:
    AdInitializerDispatchTest() {
        // Equal minimum and maximum fix the load time at 0.1 s, so a Settle of 0.5 s covers a
        // first load and one follow-up request.
        adsdk::NetworkSimulation n;
        n.loadSecondsMin = n.loadSecondsMax = 0.1;
        n.showSeconds = 1;
        for (const char* net : {"Korvo", "Silverkite", "TambaAd", "MeriVale", "DuVessa", "Pelko"})
            settings.networks[net] = n;
        Apply();
        sim().Seed(1);
    }

    static adsdk::AdSimulation& sim() { return adsdk::AdSimulation::Get(); }
    adsdk::NetworkSimulation& Net(const char* name) { return settings.networks[name]; }
    void Apply() { sim().Configure(settings); }
    // Network time in small steps, so answers that trigger further requests arrive too.
    static void Settle(double seconds) {
        // Rounding matters little here but shows in the step count: ten additions of 0.05 come to
        // just under 0.5, so Settle(0.5) advances eleven times.
        for (double t = 0; t < seconds; t += 0.05) sim().Advance(0.05);
    }

    // The frame lets the new controller run its start. A second call adds another controller
    // beside the first, as the once-only test needs.
    AdInitializer& Start() {
        auto& c = world.Add<AdInitializer>("AdController");
        world.Step();
        return c;
    }
    // A closed ad no longer counts: the second Korvo moment below expects one interstitial again,
    // not two.
    int Overlays(const char* network, adsdk::OverlayKind kind) const {
        int n = 0;
        for (const auto& o : sim().overlays())
            if (o.network == network && o.kind == kind) ++n;
        return n;
    }

    // Kept by the fixture and not by the simulation, so the edits outlive ResetAll and Apply can
    // hand them over again.
    adsdk::SimulationSettings settings;
};

TEST_F(AdInitializerDispatchTest, StartWithoutServerInitializesEveryNetworkOnce) {
    AdState& state = AdInitializer::State();
    // Added a frame ahead of the controller, so the first check sees an SDK object that has
    // already lived through a frame with no ids applied.
    world.Add<adsdk::SilverkiteSdk>("EarlySilverkite");
    world.Step();
    EXPECT_FALSE(adsdk::SilverkiteSdk::initialized()) << "the gate holds it back until the ids are applied";

    AdInitializer& first = Start();
    EXPECT_TRUE(state.initialized);
    EXPECT_TRUE(adsdk::SilverkiteSdk::initialized());
    EXPECT_TRUE(world.log().Contains("No ad settings server address is set: no server copy is requested"));
    EXPECT_TRUE(world.log().Contains("Adinitializer Initialized True"));
    EXPECT_FLOAT_EQ(state.AD_SHOW_DELAY, 60.0f);
    EXPECT_EQ(PlayerState::GetInt("TotalLevels"), VANTGameplaySettings::getTotalNoOfLevels());
    EXPECT_TRUE(adsdk::TambaAds::isInitialized());
    EXPECT_TRUE(adsdk::MeriVale::isInitialized());
    EXPECT_TRUE(adsdk::Pelko::isInitialized());
    EXPECT_TRUE(adsdk::DuVessa::isConfigured());
    EXPECT_EQ(state.intance.get(), &first);

    // A second controller (the next scene) only records itself.
    AdInitializer& second = Start();
    EXPECT_EQ(state.intance.get(), &second);
    // The log is not cleared between the two starts, so a count of 1 covers both controllers.
    EXPECT_EQ(world.log().Count("Tryng Onlien File Read"), 1);
    EXPECT_EQ(world.log().Count("Adinitializer Initialized True"), 1);
    EXPECT_EQ(world.log().Count("No ad settings server address is set: no server copy is requested"), 1);
}

TEST_F(AdInitializerDispatchTest, SdkKeysAndSignaturesAreNeverLogged) {
    // The secrets come in by two routes, the settings setters and a settings copy on disk, and
    // neither may reach the log.
    VANTSettings::SetMERIVALE_SDK_KEYS({{Brand::GroundworksGames, "meri-secret-key"}});
    VANTSettings::SetNIMBO_API_ANDROID("nimbo-secret-key");
    HandlerFrom(test::Doc("<AdvertisementIDs><AdvertisementID Name=\"Silverkite\"><AdvertisementIDName Name=\"AppSignature\">"
                          "<Value>sig-secret</Value></AdvertisementIDName></AdvertisementID></AdvertisementIDs>"));
    Start();
    Settle(2);
    // Without this check the test would also pass if start-up had stopped before any key was used.
    ASSERT_TRUE(AdInitializer::State().initialized);
    for (const char* secret : {"meri-secret-key", "nimbo-secret-key", "sig-secret"})
        EXPECT_FALSE(world.log().ContainsPart(secret)) << secret;
}

TEST_F(AdInitializerDispatchTest, ExpiredDuVessaAdFallsThroughToTheNextNetwork) {
    // The ad loads at about 0.1 s and expires 2 s later: it is ready at 0.5 s and gone at 2.5 s.
    Net("DuVessa").expirySeconds = 2;
    Apply();
    Start();
    Settle(0.5);
    ASSERT_TRUE(DuVessaAdHandler::HasPreloadedInter());
    Settle(2);
    EXPECT_FALSE(DuVessaAdHandler::HasPreloadedInter());

    AdInitializer::State().CurrentFailureIndex = 0;
    // The game clock has moved by a single frame, far less than the show delay of 60 s, so this
    // call must get through without the time gate.
    AdInitializer::ShowAdWithAdEventUnconditionally(T::DuVessa);
    EXPECT_TRUE(world.log().Contains("Next Ad To Show After Failure of DuVessa is Korvo"));
    EXPECT_EQ(Overlays("Korvo", adsdk::OverlayKind::Interstitial), 1);
    EXPECT_EQ(Overlays("DuVessa", adsdk::OverlayKind::Interstitial), 0);
}

TEST_F(AdInitializerDispatchTest, SecondKorvoMomentFindsTheInterstitialReloadedAfterTheFirstClosed) {
    AdState& state = AdInitializer::State();
    Start();
    // Korvo has the full 100 percent, so the draw cannot pick another network.
    HandlerFrom(test::Doc(test::EventXml("GamePause", {{"Korvo", 100}})));
    state.AD_SHOW_DELAY = 0;
    Settle(0.5);
    ASSERT_TRUE(state.interstitial->IsLoaded());
    world.RunFor(1);

    AdInitializer::ShowGamePausedAdd();
    EXPECT_EQ(Overlays("Korvo", adsdk::OverlayKind::Interstitial), 1);
    // The ad stays up for 1 s, so 1.5 s of network time takes in the closing and leaves room for
    // the 0.1 s reload.
    Settle(1.5);  // closes, and the next one is requested at once
    EXPECT_TRUE(world.log().Contains("Inter did closed...."));
    Settle(0.5);
    EXPECT_TRUE(state.interstitial->IsLoaded());

    world.log().Clear();
    // Even with a delay of 0 the gate refuses a moment at the same game time as the last ad, so
    // frames must pass first.
    world.RunFor(1);
    AdInitializer::ShowGamePausedAdd();
    EXPECT_EQ(Overlays("Korvo", adsdk::OverlayKind::Interstitial), 1);
    EXPECT_FALSE(world.log().ContainsPart("Ads Failed Till Now"));
}

TEST_F(AdInitializerDispatchTest, FailedBannerFallsBackToMeriValeAndHideHidesBoth) {
    // A rate of 1 makes each Korvo banner load fail, which is what brings in the MeriVale banner.
    Net("Korvo").bannerLoadFailureRate = 1;
    Apply();
    Start();
    Settle(0.5);
    EXPECT_TRUE(adsdk::MeriVale::bannerShown());
    EXPECT_TRUE(world.log().ContainsPart("Banner did Failed To Load...."));
    EXPECT_EQ(Overlays("Korvo", adsdk::OverlayKind::Banner), 0);

    AdInitializer::HideBannerView();
    EXPECT_FALSE(adsdk::MeriVale::bannerShown());
    EXPECT_FALSE(AdInitializer::State().bannerView->shown());
}

// A scene that hides the banner before the ads are up (the gameplay scene started first) or before the
// banner fails over keeps it hidden; the next scene that shows it gets it back.
TEST_F(AdInitializerDispatchTest, HiddenBannerStaysHiddenWhenItArrivesOrFailsOverLater) {
    AdState& state = AdInitializer::State();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "banner fails to load" : "banner loads");
        // This assigns a new AdState into the same object, so the state reference stays valid, but
        // it also clears the package name and the simulation, which are set up again below.
        ResetAll();
        VANTSettings::SetANDROID_PACKAGE(test::kTestPackage);
        Net("Korvo").bannerLoadFailureRate = fails ? 1 : 0;
        Apply();
        // No controller or banner exists yet, so the wish to hide has to be remembered until the
        // banner arrives or fails over.
        AdInitializer::HideBannerView();
        Start();
        Settle(0.5);
        EXPECT_FALSE(state.bannerView->shown());
        EXPECT_FALSE(adsdk::MeriVale::bannerShown());
        AdInitializer::ShowBannerView();
        Settle(0.5);
        // One banner of the two shows in either pass: Korvo's when it loaded, MeriVale's when it
        // failed.
        EXPECT_EQ(state.bannerView->shown(), !fails);
        EXPECT_EQ(adsdk::MeriVale::bannerShown(), fails);
        // Removes this pass's controller so that the next pass starts with one of its own.
        world.scene().DestroyNow(world.scene().Find("AdController"));
    }
}

TEST_F(AdInitializerDispatchTest, BannerShowsAndHides) {
    AdState& state = AdInitializer::State();
    Start();
    Settle(0.5);
    EXPECT_TRUE(state.bannerView->shown());
    AdInitializer::HideBannerView();
    EXPECT_FALSE(state.bannerView->shown());
    AdInitializer::ShowBannerView();
    EXPECT_TRUE(state.bannerView->shown());
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The ad state belongs to the engine's run: a new world starts from the defaults with nothing reset by hand.
TEST(AdStateTest, EachRunStartsFromTheDefaults) {
    {
        test::TestWorld world;
        AdState& state = AdInitializer::State();
        EXPECT_EQ(&AdInitializer::State(), &state);
        // Each value is moved away from its default, so anything carried over into the second
        // world would show below.
        state.initialized = true;
        state.LastTime = 12;
        state.CurrentFailureIndex = 3;
        state.PrivacyDialogueURL = "https://example.org/privacy";
        state.Icons.resize(2);
    }
    // Built after the block above has destroyed the first world, so the two never overlap.
    test::TestWorld world;
    const AdState& fresh = AdInitializer::State();
    EXPECT_FALSE(fresh.initialized);
    // -1 stands for no ad moment so far; the time gate then counts from launch.
    EXPECT_EQ(fresh.LastTime, -1);
    EXPECT_EQ(fresh.CurrentFailureIndex, 0);
    EXPECT_EQ(fresh.TotalFailuresToTest, 10);
    EXPECT_TRUE(fresh.PrivacyDialogueURL.empty());
    EXPECT_TRUE(fresh.Icons.empty());
    EXPECT_EQ(fresh.intance.get(), nullptr);
}

}  // namespace
}  // namespace gw
