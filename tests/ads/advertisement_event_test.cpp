/*
 * Checks how an AdvertisementEvent turns one call into a network or into NONE. A skip counter in
 * PlayerState decides first whether the call is served; a served call draws a random number and
 * takes the entry whose range holds it, drawing again when that entry is an icon ad. The ranges
 * come from the percentages and must be refreshed after the entries are filled in and before a
 * draw, which Make does.
 */
#include "ads/advertisement_event.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ads/ad_initializer_fixture.h"
#include "platform/core/random.h"

namespace gw {
namespace {

using T = AdvertisementType;

class AdvertisementEventTest : public test::AdsTest {
protected:
    // The two zeros are the range limits, which the refresh replaces with running sums of the
    // percentages.
    static AdvertisementEvent Make(std::initializer_list<std::pair<T, int>> entries, int skip = 0) {
        AdvertisementEvent ev;
        ev.RawName = "GameComplete";
        ev.DefinedName = AdvertisementEventType::GameComplete;
        ev.SkipCount = skip;
        for (auto& [t, p] : entries) ev.Advertisements.push_back({t, EnumName(t), p, 0, 0});
        ev.RefreshAdvertisementRandomRangeLimits();
        return ev;
    }
};

// A skip count of 2 gives a cycle of three: the counter goes 1, 2 and then back to 0 on the served
// call. The fourth call starts the next cycle.
TEST_F(AdvertisementEventTest, SkipCountTwoServesEveryThirdCall) {
    AdvertisementEvent ev = Make({{T::Korvo, 100}}, 2);
    const struct {
        T result;
        int counter;
    } calls[] = {{T::NONE, 1}, {T::NONE, 2}, {T::Korvo, 0}, {T::NONE, 1}};
    for (const auto& c : calls) {
        EXPECT_EQ(ev.GetRandomAdTypeShownThisTime(), c.result);
        EXPECT_EQ(PlayerState::GetInt("GameCompleteSkipCount"), c.counter);
    }
    EXPECT_TRUE(world.log().Contains("Have To Skip Ad 2 Times"));
}

// Ranges include their start and exclude their end: TambaAd holds 0 to 49 and Korvo 50 to 99, so a
// draw of exactly 50 goes to Korvo.
TEST_F(AdvertisementEventTest, DrawPicksTheEntryWhoseRangeHoldsTheNumber) {
    AdvertisementEvent ev = Make({{T::TambaAd, 50}, {T::Korvo, 50}});
    EXPECT_EQ(ev.Advertisements.at(0).RandomRangeEnd, 50);
    EXPECT_EQ(ev.Advertisements.at(1).RandomRangeStart, 50);
    EXPECT_EQ(ev.MaximumPercentage, 100);
    Random::Seed(7);
    int seen[2] = {0, 0};
    for (int i = 0; i < 200; ++i) {
        world.log().Clear();
        const T got = ev.GetRandomAdTypeShownThisTime();
        // The drawn number is recovered from the log; -1 survives if no line matches and fails the
        // check below. The width 31 leaves room for the terminator in a buffer of 32.
        int r = -1;
        char name[32] = {};
        for (const auto& line : world.log().texts())
            std::sscanf(line.c_str(), "Random Number Was %d And Generating Ad %31s", &r, name);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 100);
        EXPECT_EQ(got, r < 50 ? T::TambaAd : T::Korvo) << r;
        EXPECT_EQ(EnumName(got), name);
        ++seen[r < 50 ? 0 : 1];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// About 30 draws in 100 land on the icon entry and are repeated, so the caller sees Korvo each
// time. The log line proves that at least one repeat took place.
TEST_F(AdvertisementEventTest, IconAdDrawIsDrawnAgain) {
    AdvertisementEvent ev = Make({{T::IconAd, 30}, {T::Korvo, 70}});
    Random::Seed(3);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ev.GetRandomAdTypeShownThisTime(), T::Korvo);
    EXPECT_TRUE(world.log().Contains("Was Selection Icon Ad, Looping Again"));
}

// Drawing again would not end for an event in which no number leads to a network, so these must
// give NONE. In the last case the running ends are 50, -10 and 10: the numbers below 10 that
// Pelko's range holds already belong to the icon entry before it.
TEST_F(AdvertisementEventTest, EventsThatCannotReachANetworkServeNothing) {
    const std::vector<std::pair<const char*, AdvertisementEvent>> cases = {
        {"single icon ad", Make({{T::IconAd, 100}})},
        {"no entries", Make({})},
        {"only icon ads", Make({{T::IconAd, 40}, {T::IconAd, 60}})},
        {"icon ads and a zero share", Make({{T::IconAd, 40}, {T::Korvo, 0}})},
        {"all shares zero", Make({{T::Korvo, 0}, {T::Pelko, 0}})},
        {"network shadowed by a negative share", Make({{T::IconAd, 50}, {T::Korvo, -60}, {T::Pelko, 20}})},
    };
    // Copies each event, because the list is const and a draw may change the event.
    for (auto [what, ev] : cases) EXPECT_EQ(ev.GetRandomAdTypeShownThisTime(), T::NONE) << what;
    EXPECT_TRUE(world.log().Contains("Selection Screen None"));
}

// The sum, 4000000000, does not fit an int, so the running end stops at 2147483647. Pelko is left
// with the numbers from 2000000000 up to that limit.
TEST_F(AdvertisementEventTest, HugeSharesDoNotOverflowTheRanges) {
    AdvertisementEvent ev = Make({{T::Korvo, 2000000000}, {T::Pelko, 2000000000}});
    EXPECT_EQ(ev.MaximumPercentage, 2147483647);
    EXPECT_EQ(ev.GetRandomAdTypeShownThisTime() == T::NONE, false);
}

}  // namespace
}  // namespace gw
