/*
 * Moves a band of light across a graphic in steps of 0.1 seconds and checks where the band is and
 * how bright chosen points are. Shine configures and starts the effect, stepping the world
 * advances it, and location and Intensity read the result.
 */
#include "platform/uifx/shine_effect.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/test_world.h"

namespace gw {
namespace {

class ShineEffectTest : public ::testing::Test {
protected:
    ShineEffect& Shine(float duration, float loopDelay, bool loop = true) {
        auto& s = world.Add<ShineEffect>("Icon");
        s.width = 0.2f;
        s.rotation = 0;  // sweeps left to right
        s.softness = 0;
        s.brightness = 0.85f;
        s.duration = duration;
        s.loopDelay = loopDelay;
        s.loop = loop;
        s.Play();
        return s;
    }
    test::TestWorld world{0.1};
};

TEST_F(ShineEffectTest, TheBandCrossesTheGraphicOncePerSweepAndLightsOnlyWhereItIs) {
    ShineEffect& s = Shine(2, 1);
    world.Step(10);  // half the sweep
    EXPECT_NEAR(s.location(), 0.5f, 1e-4f);
    struct Case {
        float x;
        float light;
    };
    // A band 0.2 wide centred on 0.5 covers 0.4 to 0.6, so 0.45 is lit and 0.65 is dark.
    for (const Case& c : {Case{0.5f, 0.85f}, Case{0.45f, 0.85f}, Case{0.65f, 0.0f}, Case{0.1f, 0.0f}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(s.Intensity({c.x, 0.3f}), c.light, 1e-4f);
    }
}

TEST_F(ShineEffectTest, RestsBetweenSweepsThenStartsAgainFromTheStart) {
    ShineEffect& s = Shine(2, 1);
    world.Step(21);  // the sweep is over: resting
    EXPECT_FALSE(s.sweeping());
    for (float x : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(s.Intensity({x, 0.5f}), 0.0f);
    // 31 steps make 3.1 seconds: a sweep of 2, a rest of 1, then 0.1 / 2 = 0.05 of the next sweep.
    world.Step(10);  // rest over, a little way into the next sweep
    EXPECT_TRUE(s.sweeping());
    EXPECT_LT(s.location(), 0.1f);
}

TEST_F(ShineEffectTest, KeepsMovingWhileADialogueSlowsTheGame) {
    ShineEffect& s = Shine(2, 0);
    world.engine().SetTimeScale(0.1f);
    world.Step(10);
    // Scaled time would have advanced only 0.1 seconds, a location of 0.05.
    EXPECT_NEAR(s.location(), 0.5f, 1e-4f);
    world.engine().SetTimeScale(1);
}

TEST_F(ShineEffectTest, ASingleSweepEndsDarkAndSoftEdgesFadeTowardsTheBandsSides) {
    ShineEffect& s = Shine(1, 0, false);
    s.softness = 1;
    world.Step(5);
    const float centre = s.Intensity({0.5f, 0.5f});
    const float side = s.Intensity({0.55f, 0.5f});
    EXPECT_NEAR(centre, 0.85f, 1e-3f);
    EXPECT_GT(side, 0.0f);
    EXPECT_LT(side, centre);
    // 1.5 seconds in total is past the one-second sweep, and without looping the effect clears
    // play itself.
    world.Step(10);
    EXPECT_FALSE(s.play);
    EXPECT_EQ(s.Intensity({0.5f, 0.5f}), 0.0f);
}

}  // namespace
}  // namespace gw
