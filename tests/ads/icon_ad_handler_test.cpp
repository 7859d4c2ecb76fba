/*
 * Runs the icon ad component against a local HTTP server and checks which icon is shown, for how
 * long, and what a press opens. The icon list and the delay come from AdInitializer::State(), so a
 * test fills them before it calls Make and steps the world. Downloads pass through the WebRequests
 * system into the Textures cache, where an icon is named after the ad object and its place in the
 * list. Durations are measured in world time, while the waits run until a condition holds.
 */
#include "ads/icon_ad_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "ads/ad_initializer.h"
#include "platform/core/run_config.h"
#include "platform/net/loopback_server.h"
#include "platform/net/web_request.h"
#include "platform/render/textures.h"
#include "support/test_world.h"

namespace gw {
namespace {

class IconAdHandlerTest : public ::testing::Test {
protected:
    IconAdHandlerTest() {
        RunConfig::SetCurrent(RunConfig{});  // headless: store pages are only logged
        world.engine().AddSystem(&web);
        // The cache is shared between tests, so it is emptied at both ends; otherwise a sprite
        // such as IconAd/0 could be left over from an earlier test.
        Textures::Clear();
        http.Serve("/0.png", test::MakePng(16, 16), "image/png");
        http.Serve("/1.png", test::MakePng(24, 12), "image/png");
        http.Serve("/2.png", test::MakePng(8, 8), "image/png");
        AdInitializer::State().DelayPerIconAd = 5;
    }
    ~IconAdHandlerTest() override {
        AdInitializer::State().Icons.clear();
        AdInitializer::State().DelayPerIconAd = 0;
        // The engine was given a pointer to web, and web is destroyed before world because it is
        // declared after it, so it has to be taken out first.
        world.engine().RemoveSystem(&web);
        Textures::Clear();
    }
    // Store links are numbered by position, not by file name: the first path gets app0 whatever it
    // is called.
    void UseIcons(std::initializer_list<const char*> paths) {
        AdInitializer::State().Icons.clear();
        int i = 0;
        for (const char* p : paths)
            AdInitializer::State().Icons.push_back({http.Url(p), "market://details?id=app" + std::to_string(i++)});
    }
    IconAdHandler& Make() {
        GameObject& go = world.Create("IconAd");
        Image& image = go.AddComponent<Image>();
        auto& h = go.AddComponent<IconAdHandler>();
        // The handler draws on the image it is given, so this has to be set before the world takes
        // its first step.
        h.icon = &image;
        img = &image;
        return h;
    }

    test::TestWorld world{0.05};
    WebRequests web;
    test::LoopbackServer http;
    Image* img = nullptr;
};

TEST_F(IconAdHandlerTest, CyclesIconsEachShownForItsDelayPlusTheDownload) {
    GW_TEST_NEEDS(LoopbackServer);
    UseIcons({"/0.png", "/1.png", "/2.png"});
    auto& h = Make();
    world.Step();
    EXPECT_EQ(img->color.a, 0) << "invisible until the first icon arrives";
    std::vector<std::pair<std::string, double>> changes;
    ASSERT_TRUE(test::StepUntilReal(
        world,
        [&] {
            // Notes the world time whenever the sprite changes. Five entries cover the empty
            // start, the three icons and the return to the first.
            if (changes.empty() || changes.back().first != img->sprite)
                changes.emplace_back(img->sprite, world.engine().time());
            return changes.size() >= 5;
        },
        30));
    // The first entry is the empty sprite before any download.
    EXPECT_EQ(changes.at(1).first, "IconAd/0");
    EXPECT_EQ(changes.at(2).first, "IconAd/1");
    EXPECT_EQ(changes.at(3).first, "IconAd/2");
    EXPECT_EQ(changes.at(4).first, "IconAd/0");
    // Starts at 2 because the step from the empty sprite to the first icon is download time alone.
    // The upper limit leaves 1.5 seconds for a download on top of the delay of 5.
    for (size_t i = 2; i < changes.size(); ++i) {
        const double stayed = changes.at(i).second - changes.at(i - 1).second;
        EXPECT_GE(stayed, 5.0 - 1e-6);
        EXPECT_LT(stayed, 6.5);
    }
    EXPECT_EQ(img->color, Color::White());
    EXPECT_EQ(h.currentShowingIconIndex(), 0);
    EXPECT_TRUE(world.log().Contains("Icon Ad Handler Start"));
    EXPECT_TRUE(world.log().Contains("Done Icon From URL " + http.Url("/1.png")));
    h.IconAdDidPressed();
    EXPECT_TRUE(world.log().Contains(" Opening URL  market://details?id=app0"));
}

TEST_F(IconAdHandlerTest, FailedFirstIconStaysInvisibleUntilALaterOneLoads) {
    GW_TEST_NEEDS(LoopbackServer);
    UseIcons({"/missing.png", "/1.png"});
    auto& h = Make();
    ASSERT_TRUE(test::StepUntilReal(world, [&] { return world.log().ContainsPart("HTTP 404"); }));
    // One second is well inside the first turn of 5, so the second icon is not due yet and the
    // image must still be empty.
    world.RunFor(1);
    EXPECT_EQ(img->color.a, 0);
    EXPECT_TRUE(img->sprite.empty());
    ASSERT_TRUE(test::StepUntilReal(
        world, [&] { return img->sprite == "IconAd/1"; }, 20));
    EXPECT_EQ(img->color.a, 1);
    EXPECT_EQ(h.currentShowingIconIndex(), 1);
    // Icon 0 fails again on its next turn: icon 1 stays, and so does its store page.
    ASSERT_TRUE(test::StepUntilReal(
        world,
        [&] {
            // The log is not cleared, so a second Done line for icon 1 means a full round has
            // passed, with icon 0 failing again in between.
            return h.currentIndex() == 1 &&
                   world.log().Count("Done Icon From URL " + http.Url("/1.png")) == 2;
        },
        30));
    EXPECT_EQ(h.currentShowingIconIndex(), 1);
    h.IconAdDidPressed();
    EXPECT_TRUE(world.log().Contains(" Opening URL  market://details?id=app1"));
}

TEST(IconAdTurns, DelayHasAFloorAndFailuresBackOff) {
    struct Case {
        float delay;
        int failures;
        double turn;
    };
    // The results fit the larger of the delay and a wait that doubles with each failure up to 60.
    // With no delay, 5 failures give 32 and 40 give 60; a delay of 5 wins over 2 but not over 8,
    // and a delay of 100 is not cut to 60. Negative and nan delays count as the floor of 1.
    for (Case c : {Case{5, 0, 5}, Case{0, 0, 1}, Case{-3, 0, 1}, Case{std::nanf(""), 0, 1}, Case{0, 1, 2},
                   Case{0, 2, 4}, Case{0, 5, 32}, Case{0, 40, 60}, Case{5, 1, 5}, Case{5, 3, 8}, Case{100, 4, 100}}) {
        EXPECT_DOUBLE_EQ(IconAdHandler::TurnLength(c.delay, c.failures), c.turn) << c.delay << " " << c.failures;
    }
}

// With no delay in the document a failing icon is asked for a handful of times a minute, not every frame.
TEST_F(IconAdHandlerTest, FailingIconWithoutDelayIsNotAskedForEveryFrame) {
    GW_TEST_NEEDS(LoopbackServer);
    // Atomic because the server answers on a thread of its own while the test reads the count.
    std::atomic<int> hits{0};
    http.server().Get("/broken.png", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.status = 500;
    });
    AdInitializer::State().DelayPerIconAd = 0;
    UseIcons({"/broken.png"});
    Make();
    test::StepUntilReal(world, [&] { return world.engine().time() >= 60; }, 120);
    // With turns of 2, 4, 8, 16 and 32 seconds the requests fall near 0, 2, 6, 14 and 30, about
    // five in the minute. The limits leave room for timing.
    EXPECT_GE(hits, 3);
    EXPECT_LE(hits, 8);
}

// The request decodes the icon; the texture cache takes its pixels without decoding them again.
TEST_F(IconAdHandlerTest, DownloadedIconIsDecodedOnce) {
    GW_TEST_NEEDS(LoopbackServer);
    UseIcons({"/1.png"});
    Make();
    // The counter runs on across tests, so it is compared with its value before the download and
    // not with zero.
    const std::uint64_t before = Textures::decodeCount();
    ASSERT_TRUE(test::StepUntilReal(world, [&] { return img->sprite == "IconAd/0"; }, 20));
    EXPECT_EQ(Textures::decodeCount(), before);
    auto sprite = Textures::Find("IconAd/0");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 24);
    EXPECT_EQ(sprite->height, 12);
}

TEST_F(IconAdHandlerTest, WithoutIconsNothingIsShownOrDownloaded) {
    AdInitializer::State().Icons.clear();
    auto& h = Make();
    // Longer than two turns of 5 seconds, so a handler that tried to start a turn with an empty
    // list would have had the chance.
    world.RunFor(12);
    EXPECT_EQ(img->color.a, 0);
    EXPECT_EQ(web.running(), 0);
    h.IconAdDidPressed();  // nothing to open, and no failure
    EXPECT_FALSE(world.log().ContainsPart("Opening URL"));
}

TEST_F(IconAdHandlerTest, IconAdPositionTakesTheSceneMarker) {
    // The marker is found by its object name, which matches the component's, and its position has
    // to be taken over within the first step.
    GameObject& marker = world.Create("IconAdPosition");
    marker.transform().SetPosition({3, 4, 5});
    GameObject& ad = world.Create("IconAd");
    ad.AddComponent<IconAdPosition>();
    world.Step();
    EXPECT_EQ(ad.transform().position(), (Vec3{3, 4, 5}));
}

}  // namespace
}  // namespace gw
