/*
 * Checks how the ad settings are fetched from a server, applied, stored and logged, and what
 * remains of the old settings when that fails. Requests go to a real HTTP server on the loopback
 * address, so the tests step the world until the fetch has ended instead of running a fixed number
 * of frames. The package's own copy is asked for first and the account default second. A test sets
 * up its routes and any local copy before it adds the controller, because the controller's start
 * begins the fetch. Afterwards it compares the stored file, the handler's events, the ad state and
 * the log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ads/ad_initializer_fixture.h"
#include "platform/net/loopback_server.h"
#include "platform/net/web_request.h"

namespace gw {
namespace {

using test::Doc;
using test::EventXml;
using test::ReadFile;

// The server fetch against a real HTTP server on loopback, through the controller's start as in a run.
class AdvertisementHandlerServerTest : public test::AdsTest {
protected:
    AdvertisementHandlerServerTest() : test::AdsTest(1.0 / 60.0) {
        // The engine is given the address of a member of this fixture, so the registration must
        // end before that member does.
        world.engine().AddSystem(&web);
        VANTSettings::SetAD_SETTINGS_SERVER_URL(http.Url("/"));
    }
    // Members of this class are destroyed before the base fixture's world, so web has to leave the
    // engine here, while both still exist.
    ~AdvertisementHandlerServerTest() override { world.engine().RemoveSystem(&web); }

    const std::string packagePath = std::string("/advertisement_settings/") + test::kTestPackage + ".xml";
    const std::string defaultPath = "/advertisement_settings/Default_GroundworksGames.xml";

    void Serve(const std::string& path, std::string body, std::atomic<int>* hits = nullptr) {
        // The handler keeps its own copy of the body. The hit counter is atomic because requests
        // are answered on the server's threads while the test reads the count on its own.
        http.server().Get(path, [body = std::move(body), hits](const httplib::Request&, httplib::Response& res) {
            if (hits) ++*hits;
            res.set_content(body, "application/xml");
        });
    }

    // Starts the controller and steps until the fetch has ended one way or the other.
    void Fetch() {
        world.Add<AdInitializer>("AdController");
        const bool ended = test::StepUntilReal(world, [&] {
            // A rejected reply never sets initialized, so waiting for that flag alone would run
            // into the time limit.
            return AdInitializer::State().initialized || world.log().ContainsPart("Received ad settings rejected");
        });
        ASSERT_TRUE(ended);
        // One more frame lets work that follows the end of the fetch run before the test looks at
        // the results.
        world.Step();
    }

    WebRequests web;
    test::LoopbackServer http;
};

TEST_F(AdvertisementHandlerServerTest, PackageCopyIsAppliedAndStored) {
    GW_TEST_NEEDS(LoopbackServer);
    AdState& state = AdInitializer::State();
    const std::string served =
        Doc(EventXml("GameFail", {{"Pelko", 100}}) + "<AdShowDelay Value=\"15\"/>" +
            "<AdvertisementIDs><AdvertisementID Name=\"Silverkite\"><AdvertisementIDName Name=\"AppSignature\">"
            "<Value>sig-from-server</Value></AdvertisementIDName></AdvertisementID></AdvertisementIDs>");
    // The default route is served too, so its count of 0 shows that it was not asked, not that it
    // was unavailable.
    std::atomic<int> defaultHits{0};
    Serve(packagePath, served);
    Serve(defaultPath, Doc(""), &defaultHits);
    Fetch();
    EXPECT_TRUE(state.initialized);
    // The copy is stored exactly as received, keys included; only the log hides them.
    EXPECT_EQ(ReadFile(LocalCopy()), served);
    ASSERT_EQ(AdvertisementHandler::GetInstance().AdEvents.size(), 1u);
    EXPECT_FLOAT_EQ(state.AD_SHOW_DELAY, 15.0f);
    EXPECT_TRUE(world.log().Contains("Tring To Read From" + http.Url(packagePath)));
    EXPECT_EQ(defaultHits, 0);
    // The key takes effect in full, which shows that hiding it in the log does not touch the
    // document being applied.
    EXPECT_EQ(AdvertisementHandler::GetInstance().SilverkiteAppSignature, "sig-from-server");
    EXPECT_FALSE(world.log().ContainsPart("sig-from-server")) << "keys in a received copy are not logged";
    EXPECT_TRUE(world.log().ContainsPart("<Value>(hidden)</Value>"));
}

// A crafted copy with more than one value, text or attribute in a key element shows none of them.
TEST_F(AdvertisementHandlerServerTest, EveryValueOfAKeyElementIsHiddenInTheLog) {
    GW_TEST_NEEDS(LoopbackServer);
    // The Silverkite key element holds secrets as an attribute, as loose text, in two Value
    // elements and in a nested one; the Nimbo element has two values.
    const std::string served = Doc(
        "<AdvertisementIDs><AdvertisementID Name=\"Silverkite\"><AdvertisementIDName Name=\"AppSignature\" "
        "Value=\"attr-secret\">loose-secret<Value>first-secret</Value><Value>second-secret</Value>"
        "<Other><Value>nested-secret</Value></Other></AdvertisementIDName></AdvertisementID>"
        "<AdvertisementID Name=\"Nimbo\"><AdvertisementIDName Name=\"NimboAPI\"><Value>n1-secret</Value>"
        "<Value>n2-secret</Value></AdvertisementIDName></AdvertisementID></AdvertisementIDs>");
    Serve(packagePath, served);
    Fetch();
    EXPECT_TRUE(AdInitializer::State().initialized);
    // Of several values the first is the one used.
    EXPECT_EQ(AdvertisementHandler::GetInstance().SilverkiteAppSignature, "first-secret");
    for (const char* secret : {"attr-secret", "loose-secret", "first-secret", "second-secret", "nested-secret",
                               "n1-secret", "n2-secret"})
        EXPECT_FALSE(world.log().ContainsPart(secret)) << secret;
    // The logged element keeps its Name but loses its Value attribute, and one placeholder stands
    // for everything inside it.
    EXPECT_TRUE(world.log().ContainsPart("<AdvertisementIDName Name=\"AppSignature\"><Value>(hidden)</Value>"));
}

// A large copy is applied and stored whole, but the log keeps only its start and its length.
TEST_F(AdvertisementHandlerServerTest, ALargeCopyIsLoggedClipped) {
    GW_TEST_NEEDS(LoopbackServer);
    // The event comes before 921,600 characters of padding, so it falls in the part of the log
    // line that is kept.
    const std::string served =
        Doc(EventXml("GameFail", {{"Pelko", 100}}) + "<Padding>" + std::string(900 * 1024, 'x') + "</Padding>");
    Serve(packagePath, served);
    Fetch();
    EXPECT_TRUE(AdInitializer::State().initialized);
    EXPECT_EQ(ReadFile(LocalCopy()), served);
    size_t longest = 0;
    for (const std::string& line : world.log().texts()) longest = std::max(longest, line.size());
    // Every line is measured, so the full copy cannot slip into the log through some other
    // message.
    EXPECT_LT(longest, 5000u);
    EXPECT_TRUE(world.log().ContainsPart("<Advertisement Name=\"GameFail\">"));
    // The clipped text breaks off inside the padding and is followed by the length in brackets.
    EXPECT_TRUE(world.log().ContainsPart("xxx... ("));
}

TEST_F(AdvertisementHandlerServerTest, MissingPackageCopyFallsBackToTheAccountDefault) {
    GW_TEST_NEEDS(LoopbackServer);
    const std::string served = Doc(EventXml("GamePause", {{"Korvo", 100}}));
    // No route is set up for the package path, so the server answers it with 404 and the default
    // is asked for next.
    Serve(defaultPath, served);
    Fetch();
    EXPECT_TRUE(AdInitializer::State().initialized);
    EXPECT_TRUE(world.log().Contains(
        "No Ads File With Package Name Found  Trying To Read Default XML File With Path " + http.Url(defaultPath)));
    // The account default is stored under the package's own file name, where the next run looks
    // for its local copy.
    EXPECT_EQ(ReadFile(LocalCopy()), served);
    EXPECT_TRUE(AdvertisementHandler::GetInstance().GetAdvertisementEventWithType(AdvertisementEventType::GamePause));
}

TEST_F(AdvertisementHandlerServerTest, BothCopiesMissingKeepsSettingsAndStillInitializes) {
    const std::string local = Doc(EventXml("GameComplete", {{"TambaAd", 100}}));
    // No routes are served here, so both requests fail and this local copy is what the ads must
    // run on.
    test::WriteFile(LocalCopy(), local);
    Fetch();
    EXPECT_TRUE(world.log().Contains("Error Retrieving Server Ads File"));
    // A copy that cannot be had does not hold the ads back, unlike a reply that arrives but cannot
    // be read.
    EXPECT_TRUE(AdInitializer::State().initialized);
    EXPECT_EQ(ReadFile(LocalCopy()), local);
    EXPECT_TRUE(AdvertisementHandler::GetInstance().GetAdvertisementEventWithType(AdvertisementEventType::GameComplete));
}

TEST_F(AdvertisementHandlerServerTest, MalformedReplyIsRejectedAndAdsStayUninitialized) {
    GW_TEST_NEEDS(LoopbackServer);
    const std::string local = Doc(EventXml("GameComplete", {{"TambaAd", 100}}));
    for (const bool fromDefault : {false, true}) {
        // Clears the package name and server address set by the fixture, so both are set again
        // before the fetch.
        ResetAll();
        VANTSettings::SetANDROID_PACKAGE(test::kTestPackage);
        VANTSettings::SetAD_SETTINGS_SERVER_URL(http.Url("/"));
        test::WriteFile(LocalCopy(), local);
        world.log().Clear();
        const std::string path = fromDefault ? defaultPath : packagePath;
        http.server().Get(fromDefault ? packagePath : "/unused", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
        });
        // Neither element is closed, so the reply is not well-formed XML although the request
        // itself succeeds.
        Serve(path, "<QuillMarks_SERVER><Advertisement Name=\"GameFail\">");
        Fetch();
        // A reply that cannot be parsed stops the start-up: the networks get no ids, not even
        // those of the settings already loaded.
        EXPECT_FALSE(AdInitializer::State().initialized) << path;
        EXPECT_FALSE(world.log().Contains("All Ad Ids Are Initialized")) << path;
        // The broken reply must not replace the good file on disk, and the handler still holds its
        // single event.
        EXPECT_EQ(ReadFile(LocalCopy()), local) << path;
        ASSERT_EQ(AdvertisementHandler::GetInstance().AdEvents.size(), 1u) << path;
        // Takes this pass's controller away so that the next Fetch starts with a new one.
        world.scene().DestroyNow(world.scene().Find("AdController"));
    }
}

TEST_F(AdvertisementHandlerServerTest, NoServerAddressMakesNoRequest) {
    std::atomic<int> hits{0};
    // The route works and counts its requests, so a request made in spite of the missing address
    // would show up as a hit.
    Serve(packagePath, Doc(""), &hits);
    VANTSettings::SetAD_SETTINGS_SERVER_URL("");
    Fetch();
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(world.log().Contains("No ad settings server address is set: no server copy is requested"));
    // Having no address is not treated as a failed fetch: no error is logged and the ads start
    // with the settings at hand.
    EXPECT_FALSE(world.log().Contains("Error Retrieving Server Ads File"));
    EXPECT_FALSE(world.log().Contains("Requesting For Online File"));
    EXPECT_TRUE(AdInitializer::State().initialized);
}

// The fetch belongs to the process, not to the scene that started it: leaving that scene early neither
// stops it nor makes the next scene's controller ask again, with or without a controller in between.
TEST_F(AdvertisementHandlerServerTest, FetchOutlivesTheSceneThatStartedIt) {
    GW_TEST_NEEDS(LoopbackServer);
    AdState& state = AdInitializer::State();
    for (const bool controllerInBetween : {true, false}) {
        SCOPED_TRACE(controllerInBetween ? "next scene has a controller" : "a scene without one comes first");
        ResetAll();
        VANTSettings::SetANDROID_PACKAGE(test::kTestPackage);
        VANTSettings::SetAD_SETTINGS_SERVER_URL(http.Url("/"));
        world.log().Clear();
        std::atomic<int> hits{0};
        const std::string served = Doc(EventXml("GameFail", {{"Pelko", 100}}));
        http.server().Get(packagePath, [&](const httplib::Request&, httplib::Response& res) {
            ++hits;
            // The wait holds the reply back while the first scene runs its two frames and is
            // replaced.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a slow server
            res.set_content(served, "application/xml");
        });
        world.engine().ActivateScene(std::make_unique<Scene>("Splash"));
        world.Add<AdInitializer>("AdController");
        world.Step(2);
        // The controller that began the fetch goes with its scene here, while the request is still
        // open.
        world.engine().ActivateScene(std::make_unique<Scene>(controllerInBetween ? "MainMenu" : "GameLoading"));
        if (controllerInBetween) world.Add<AdInitializer>("AdController");
        ASSERT_TRUE(test::StepUntilReal(world, [&] {
            // With no controller in the scene, initialized stays false when the reply arrives, so
            // the wait ends on the log line that puts the start off.
            return state.initialized || world.log().ContainsPart("the ads start with the next");
        }));
        if (!controllerInBetween) {
            EXPECT_FALSE(state.initialized);
            world.engine().ActivateScene(std::make_unique<Scene>("MainMenu"));
            world.Add<AdInitializer>("AdController");
            // The copy has already arrived, so the new controller brings the ads up within two
            // frames without a request of its own.
            world.Step(2);
        }
        EXPECT_TRUE(state.initialized);
        EXPECT_EQ(hits, 1);
        // The log was cleared at the start of the pass, so this covers each controller the pass
        // created.
        EXPECT_EQ(world.log().Count("Requesting For Online File"), 1);
        EXPECT_EQ(ReadFile(LocalCopy()), served);
        // The recorded controller has to be the one in the current scene, not the one that started
        // the fetch.
        EXPECT_EQ(state.intance.get(), world.scene().Find("AdController")->GetComponent<AdInitializer>());
    }
}

}  // namespace
}  // namespace gw
