/*
 * Drives the simulated ad networks through loading, showing, expiry and closing on a stepped
 * clock, and checks what the caller and the game see. AdSimulation is shared by the networks and
 * holds their settings, random seed and overlays; world.Step moves ads along even while a
 * full-screen one keeps the engine paused. A step is 0.1 s, a load takes 1 s and a show 5 s, so 11
 * steps outlast a load and 51 a show. Most SDK state is static, which is why the fixture resets it
 * between tests. The last two tests cover the settings parser and the analytics log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/adsdk/ad_simulation.h"
#include "platform/adsdk/du_vessa.h"
#include "platform/adsdk/korvo.h"
#include "platform/adsdk/meri_vale.h"
#include "platform/adsdk/nimbo_analytics.h"
#include "platform/adsdk/pelko.h"
#include "platform/adsdk/silverkite.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/net/data_files.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw::adsdk {
namespace {

// Counts the frames that reach game objects. A paused engine hands out none, so an unchanged count
// shows that the game stood still.
class FrameCounter : public Behaviour {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

// Settings with the chance taken out: each request is filled, and equal minimum and maximum load
// times leave one possible value of 1 s. Tests change single fields of the returned copy and pass
// it to Use.
NetworkSimulation Sure() {
    NetworkSimulation n;
    n.fillRate = 1;
    n.loadSecondsMin = n.loadSecondsMax = 1;
    n.showSeconds = 5;
    return n;
}

class AdNetworkTest : public ::testing::Test {
protected:
    // Reset comes before Seed and Use, so settings and overlays of an earlier test can't leak in,
    // and the fixed seed makes random draws repeat from run to run.
    AdNetworkTest() {
        AdSimulation::Get().Reset();
        AdSimulation::Get().Seed(7);
        world.engine().AddSystem(&overlays);
        Use(Sure());
    }
    // The engine was given a plain pointer to the overlays member, so it has to be removed here,
    // before the members are destroyed. Silverkite is not reset here; its test cleans up after
    // itself.
    ~AdNetworkTest() override {
        TambaAds::Reset();
        MeriVale::Reset();
        DuVessa::Reset();
        Pelko::Reset();
        AdSimulation::Get().Reset();
        world.engine().RemoveSystem(&overlays);
    }
    // Gives all six networks the same settings. A later call in the same test replaces the whole
    // set, so a test can go from no fill to sure fill halfway.
    void Use(NetworkSimulation n) {
        SimulationSettings s;
        for (const char* name : {"Korvo", "Silverkite", "TambaAd", "MeriVale", "DuVessa", "Pelko"})
            s.networks[name] = n;
        AdSimulation::Get().Configure(s);
    }
    test::TestWorld world{0.1};
    AdOverlays overlays{true};
};

TEST_F(AdNetworkTest, KorvoInterstitialLoadsShowsPausesTheGameAndCloses) {
    auto& counter = world.Add<FrameCounter>("counter");
    KorvoInterstitial inter("unit");
    int loaded = 0, closed = 0;
    inter.OnAdLoaded = [&] { ++loaded; };
    inter.OnAdClosed = [&] { ++closed; };
    inter.LoadAd();
    // 5 steps are 0.5 s, half the load time; the next 6 bring it to 1.1 s, just past the 1 s load.
    world.Step(5);
    EXPECT_FALSE(inter.IsLoaded());
    world.Step(6);
    EXPECT_TRUE(inter.IsLoaded());
    EXPECT_EQ(loaded, 1);

    inter.Show();
    // Showing uses the ad up at once: it is no longer loaded while it is still on screen, so
    // another show needs a new LoadAd.
    EXPECT_FALSE(inter.IsLoaded());
    EXPECT_TRUE(world.engine().paused());
    ASSERT_EQ(AdSimulation::Get().overlays().size(), 1u);
    EXPECT_EQ(AdSimulation::Get().overlays().at(0).network, "Korvo");
    const int before = counter.frames;
    const double gameTime = world.engine().time();
    world.Step(30);  // 3 s: the ad is still up, no game frame ran
    EXPECT_EQ(counter.frames, before);
    EXPECT_EQ(world.engine().time(), gameTime);
    EXPECT_EQ(closed, 0);
    world.engine().Resume();  // the window got focus back: the ad still holds the game
    world.Step();
    EXPECT_TRUE(world.engine().paused());
    EXPECT_EQ(counter.frames, before);
    // 30 + 1 + 24 steps make 5.5 s since Show, past the 5 s the ad lasts. The 3.1 s before this
    // line were not enough, though the engine was resumed by hand in between.
    world.Step(24);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(world.engine().paused());
    // Closing ends the pause inside a step, so one more step makes sure the counter has had a
    // frame since.
    world.Step();
    EXPECT_GT(counter.frames, before);
}

TEST_F(AdNetworkTest, KorvoNoFillAndExpiry) {
    NetworkSimulation n = Sure();
    n.fillRate = 0;
    Use(n);
    KorvoInterstitial inter("unit");
    std::string error;
    inter.OnAdFailedToLoad = [&](const std::string& e) { error = e; };
    inter.LoadAd();
    world.Step(11);
    EXPECT_EQ(error, "No fill");
    EXPECT_FALSE(inter.IsLoaded());

    n.fillRate = 1;
    // The ad is ready after 1 s and stays good for 3 s. The first 11 steps leave it about 0.1 s
    // old, and 31 more take it past its limit without any call from the owner.
    n.expirySeconds = 3;
    Use(n);
    inter.LoadAd();
    world.Step(11);
    EXPECT_TRUE(inter.IsLoaded());
    world.Step(31);
    EXPECT_FALSE(inter.IsLoaded());
    inter.Show();  // nothing to show: no overlay, no pause
    EXPECT_TRUE(AdSimulation::Get().overlays().empty());
}

TEST_F(AdNetworkTest, BannersCoverTheirStripWithoutPausingAndFailuresAreReported) {
    NetworkSimulation n = Sure();
    // The fill rate is still 1 here, so the failure comes from the banner's own rate and not from
    // a missing fill.
    n.bannerLoadFailureRate = 1;
    Use(n);
    KorvoBanner failing("banner", KorvoAdSize::SmartBanner, KorvoAdPosition::Top);
    bool failed = false;
    failing.OnAdFailedToLoad = [&](const std::string&) { failed = true; };
    failing.LoadAd();
    world.Step(11);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(failing.shown());

    Use(Sure());
    KorvoBanner banner("banner", KorvoAdSize::SmartBanner, KorvoAdPosition::Top);
    banner.LoadAd();
    world.Step(11);
    EXPECT_TRUE(banner.shown());
    EXPECT_FALSE(world.engine().paused());
    world.Step(100);  // banners have no countdown
    EXPECT_TRUE(banner.shown());
    banner.Hide();
    EXPECT_FALSE(banner.shown());
    banner.Show();
    EXPECT_TRUE(banner.shown());

    MeriVale::Initialize();
    MeriVale::SetAdPosition(MeriVale::HorizontalPosition::Left, MeriVale::VerticalPosition::Top);
    MeriVale::ShowBanner();
    EXPECT_TRUE(MeriVale::bannerShown());
    // Two overlays, because the Korvo banner from above is still shown. Hiding the MeriVale one
    // afterwards must go by its own state and not by an empty list.
    EXPECT_EQ(AdSimulation::Get().overlays().size(), 2u);
    MeriVale::HideBanner();
    EXPECT_FALSE(MeriVale::bannerShown());
}

TEST_F(AdNetworkTest, TambaVideoResultsFollowTheSimulation) {
    struct Case {
        double finished, skipped, failed;
        VideoResult expected;
    };
    // One outcome has weight 1 and the others 0 in each case, so the result is certain whatever
    // the random draw gives.
    for (const Case& c : {Case{1, 0, 0, VideoResult::Finished}, Case{0, 1, 0, VideoResult::Skipped},
                          Case{0, 0, 1, VideoResult::Failed}}) {
        // Drops the ad and state left by the previous case; without it the check right after
        // Initialize could find a video that was already loaded.
        TambaAds::Reset();
        NetworkSimulation n = Sure();
        n.videoFinished = c.finished;
        n.videoSkipped = c.skipped;
        n.videoFailed = c.failed;
        Use(n);
        TambaAds::Initialize("game", false);
        EXPECT_FALSE(TambaAds::IsReady("rewardedVideo"));
        // No load call is made: Initialize itself starts the load, and the video is ready 1 s
        // later.
        world.Step(11);
        ASSERT_TRUE(TambaAds::IsReady("rewardedVideo"));
        EXPECT_TRUE(TambaAds::IsReady());
        std::optional<VideoResult> got;
        TambaAds::Show("rewardedVideo", [&](VideoResult r) { got = r; });
        EXPECT_FALSE(TambaAds::IsReady("rewardedVideo"));
        // 6 s cover the 5 s show. The result arrives in a callback during these steps, hence the
        // optional, which tells no answer from a wrong one.
        world.Step(60);
        ASSERT_TRUE(got) << static_cast<int>(c.expected);
        EXPECT_EQ(*got, c.expected);
        EXPECT_FALSE(world.engine().paused());
        world.Step(11);
        EXPECT_TRUE(TambaAds::IsReady("rewardedVideo")) << "reloads after a show";
    }
    // Not ready: the callback still hears about it, from the frame.
    TambaAds::Reset();
    std::optional<VideoResult> got;
    TambaAds::Show("rewardedVideo", [&](VideoResult r) { got = r; });
    EXPECT_FALSE(got);
    world.Step();
    EXPECT_EQ(got, VideoResult::Failed);
}

TEST_F(AdNetworkTest, DuVessaConfiguresReceivesExpiresAndShows) {
    NetworkSimulation n = Sure();
    n.expirySeconds = 20;
    Use(n);
    std::vector<DuVessaZone> zones;
    std::shared_ptr<DuVessaInterstitial> ad;
    int expiring = 0, opened = 0, closed = 0;
    // These handlers are static and capture locals of this test by reference, so nothing may fire
    // them once the body has returned.
    DuVessa::OnConfigurationCompleted = [&](const std::vector<DuVessaZone>& z) { zones = z; };
    DuVessa::OnInterstitialReceived = [&](std::shared_ptr<DuVessaInterstitial> a) { ad = a; };
    DuVessa::OnExpiring = [&](std::shared_ptr<DuVessaInterstitial>) { ++expiring; };
    DuVessa::OnOpened = [&](std::shared_ptr<DuVessaInterstitial>) { ++opened; };
    DuVessa::OnClosed = [&](std::shared_ptr<DuVessaInterstitial>) { ++closed; };

    DuVessa::Configure("app", {"zone1"}, {});
    world.Step(2);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones.at(0).zoneId, "zone1");
    DuVessa::RequestInterstitial("zone1");
    world.Step(11);
    ASSERT_TRUE(ad);
    // 20.1 s after the ad came in, just over its 20 s life. The expired object can still be held
    // and asked, but its Show opens nothing.
    world.Step(201);
    EXPECT_EQ(expiring, 1);
    EXPECT_TRUE(ad->expired());
    ad->Show();
    EXPECT_EQ(opened, 0);

    // The received handler puts the new ad into the same variable. Had none arrived, ad would
    // still be the expired one and the assertion below would stop the test.
    DuVessa::RequestInterstitial("zone1");
    world.Step(11);
    ASSERT_FALSE(ad->expired());
    ad->Show();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(world.engine().paused());
    world.Step(51);
    EXPECT_EQ(closed, 1);
    // 30 s is well past the 20 s life, so an expiry timer still running for the shown ad would
    // raise the count to 2.
    world.Step(300);
    EXPECT_EQ(expiring, 1) << "a shown ad does not expire";
}

TEST_F(AdNetworkTest, PelkoCachesOnFirstAskAndPlays) {
    bool initialized = false;
    std::vector<std::pair<bool, std::string>> changes;
    std::optional<bool> finished;
    Pelko::OnInitialized = [&] { initialized = true; };
    Pelko::OnAdPlayableChanged = [&](bool p, const std::string& id) { changes.emplace_back(p, id); };
    Pelko::OnAdFinished = [&](const std::string&, bool f) { finished = f; };
    EXPECT_FALSE(Pelko::IsAdPlayable("place"));
    Pelko::Init("app");
    world.Step(2);
    EXPECT_TRUE(initialized);
    // There is no separate load call: the ad becomes playable about a second after this question
    // is asked, so a first answer of false is normal and callers have to ask again.
    EXPECT_FALSE(Pelko::IsAdPlayable("place"));
    world.Step(11);
    EXPECT_TRUE(Pelko::IsAdPlayable("place"));
    Pelko::PlayAd("place");
    EXPECT_FALSE(Pelko::IsAdPlayable("place"));
    world.Step(51);
    EXPECT_EQ(finished, true);
    // At least two changes, not exactly two, since a further load after the play may report again.
    // The order of the first two is fixed: playable once cached, then not playable once played.
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes.at(0), std::make_pair(true, std::string("place")));
    EXPECT_EQ(changes.at(1), std::make_pair(false, std::string("place")));
}

TEST_F(AdNetworkTest, MeriValeShowsOnlyAPreloadedInterstitial) {
    MeriVale::PreloadInterstitial();  // not initialized: refused
    world.Step(11);
    EXPECT_FALSE(MeriVale::HasPreloadedInterstitial());
    MeriVale::SetSdkKey("secret-key-123");
    EXPECT_FALSE(world.log().ContainsPart("secret-key-123"));
    MeriVale::Initialize();
    MeriVale::PreloadInterstitial();
    world.Step(11);
    ASSERT_TRUE(MeriVale::HasPreloadedInterstitial());
    MeriVale::ShowInterstitial();
    EXPECT_FALSE(MeriVale::HasPreloadedInterstitial());
    EXPECT_TRUE(world.engine().paused());
    world.Step(51);
    EXPECT_FALSE(world.engine().paused());
}

TEST_F(AdNetworkTest, SilverkiteWaitsForTheGateAndKeepsOneInstance) {
    bool allowed = false;
    // The gate reads the local variable by reference, so setting allowed later is enough to open
    // it. Create still returns an object while the gate is shut, just not an initialized one.
    SilverkiteSdk::initializationGate = [&] { return allowed; };
    SilverkiteSdk::SetAppId("id");
    SilverkiteSdk::SetAppSignature("sig");
    SilverkiteSdk* first = SilverkiteSdk::Create();
    ASSERT_TRUE(first);
    EXPECT_FALSE(SilverkiteSdk::initialized());
    EXPECT_TRUE(world.log().Contains("Silverkite initialization is not allowed yet"));
    SilverkiteSdk::Create();  // a second object removes itself
    world.Step();
    EXPECT_EQ(SilverkiteSdk::Instance(), first);

    allowed = true;
    // The first instance was refused at creation, so it is destroyed and a new one created to put
    // the question to the gate again.
    SilverkiteSdk::DestroyInstance();
    EXPECT_EQ(SilverkiteSdk::Instance(), nullptr);
    ASSERT_TRUE(SilverkiteSdk::Create());
    EXPECT_TRUE(SilverkiteSdk::initialized());

    std::vector<std::string> dismissed;
    SilverkiteSdk::AddDidDismissInterstitial([&](const std::string& loc) { dismissed.push_back(loc); });
    SilverkiteSdk::CacheInterstitial(SilverkiteSdk::kDefaultLocation);
    EXPECT_FALSE(SilverkiteSdk::HasInterstitial(SilverkiteSdk::kDefaultLocation));
    world.Step(11);
    ASSERT_TRUE(SilverkiteSdk::HasInterstitial(SilverkiteSdk::kDefaultLocation));
    SilverkiteSdk::ShowInterstitial(SilverkiteSdk::kDefaultLocation);
    world.Step(51);
    EXPECT_EQ(dismissed, std::vector<std::string>{"Default"});
    EXPECT_FALSE(SilverkiteSdk::HasInterstitial(SilverkiteSdk::kDefaultLocation));

    // The listener and the gate capture locals of this test and live in static members, so both
    // are cleared before those locals go out of scope.
    SilverkiteSdk::ClearListeners();
    SilverkiteSdk::initializationGate = {};
    SilverkiteSdk::DestroyInstance();
}

TEST_F(AdNetworkTest, CallbackExceptionsAreLoggedAndTheSimulationGoesOn) {
    KorvoInterstitial inter("unit");
    // The throw must not escape into world.Step or undo the load: the error is logged and the ad
    // still counts as loaded.
    inter.OnAdLoaded = [] { throw std::runtime_error("boom"); };
    inter.LoadAd();
    world.Step(11);
    EXPECT_TRUE(world.log().Contains("Exception in ad network event: boom"));
    EXPECT_TRUE(inter.IsLoaded());
}

TEST(AdSimulationSettings, ReadsTheResourceAndRefusesBadValues) {
    auto s = SimulationSettings::Parse(R"({"type":"AdNetworkSimulation","fields":{"networks":{
        "Korvo":{"fillRate":0.5,"loadSecondsMin":1,"loadSecondsMax":2,"video":{"finished":3,"skipped":1}}}}})");
    EXPECT_DOUBLE_EQ(s.Of("Korvo").fillRate, 0.5);
    // Video numbers are weights, so they may exceed 1, unlike a fill rate. An outcome left out of
    // the object counts as 0.
    EXPECT_DOUBLE_EQ(s.Of("Korvo").videoFinished, 3);
    EXPECT_DOUBLE_EQ(s.Of("Korvo").videoFailed, 0);
    // A network the data doesn't name gets the default settings, and these always fill.
    EXPECT_DOUBLE_EQ(s.Of("Unknown").fillRate, 1.0);
    // EXPECT_THROW accepts std::runtime_error and types derived from it, so an exception of
    // another kind, such as one passed straight through from a JSON library, fails the case.
    for (const char* bad :
         {"not json", R"({"fields":{}})", R"({"networks":{"Korvo":{"fillRate":2}}})",
          R"({"networks":{"Korvo":{"fillRate":"high"}}})",
          R"({"networks":{"Korvo":{"loadSecondsMin":3,"loadSecondsMax":1}}})",
          R"({"networks":{"Korvo":{"video":{"finished":0}}}})", R"({"networks":{"Korvo":5}})"})
        EXPECT_THROW(SimulationSettings::Parse(bad), std::runtime_error) << bad;
    // The packaged resource itself is valid.
    auto text = DataFiles::ReadText(std::filesystem::path(GW_SOURCE_DIR) /
                                    "assets/resources/AdNetworkSimulation.json");
    ASSERT_TRUE(text);
    auto packaged = SimulationSettings::Parse(*text);
    // As many networks as Use configures; adding one to the packaged resource means changing this
    // number too.
    EXPECT_EQ(packaged.networks.size(), 6u);
}

TEST(NimboAnalytics, AppendsJsonLinesWithoutTheKey) {
    const test::TempFolder temp;
    const auto file = temp / "analytics.jsonl";
    test::TestWorld world;
    NimboAnalytics::Reset();
    NimboAnalytics::SetOutputFile(file);
    NimboAnalytics::StartSession("analytics-secret");
    NimboAnalytics::LogEvent("GamePlay Start 2 v 1.0");
    NimboAnalytics::BeginTimedEvent("GameplayStart Session");
    world.RunFor(2);
    NimboAnalytics::EndTimedEvent("GameplayStart Session");
    auto text = DataFiles::ReadText(file);
    ASSERT_TRUE(text);
    // One line each for the session start, the event, and the begin and end of the timed event.
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 4);
    EXPECT_NE(text->find(R"("name":"GamePlay Start 2 v 1.0")"), std::string::npos);
    EXPECT_NE(text->find(R"("kind":"timed_end")"), std::string::npos);
    // The text ends in a newline, so the search starts one character before it and finds the end
    // of the line before the last. For "a\nb\n", size 4, it starts at 2, finds 1 and cuts from 2,
    // leaving "b\n".
    const auto last = nlohmann::json::parse(text->substr(text->rfind('\n', text->size() - 2) + 1));
    EXPECT_NEAR(last.at("duration").get<double>(), 2.0, 0.05) << *text;
    EXPECT_EQ(text->find("analytics-secret"), std::string::npos);
    EXPECT_FALSE(world.log().ContainsPart("analytics-secret"));
    NimboAnalytics::Reset();
}

}  // namespace
}  // namespace gw::adsdk
