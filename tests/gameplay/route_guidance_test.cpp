/*
 * Drives a TrafficLights component through simulated time and checks which of three lamp objects
 * is shown. Each test builds a LightWorld with a frame time, a starting index and a switch flag,
 * runs the world forward and reads the result through Lit().
 */
#include <gtest/gtest.h>

#include "gameplay/traffic_lights.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Which lamp shows at a given time, stepping at a given frame rate.
struct LightWorld {
    test::TestWorld world;
    TrafficLights* light = nullptr;
    GameObject* lamps[3] = {};
    explicit LightWorld(double frameTime, int no = 0, bool switchLight = true) : world(frameTime) {
        GameObject& pole = world.Create("Light");
        // The pole stays hidden until its lamps, index and switch flag are set, so the component
        // is first shown with its whole setup in place.
        pole.Hide();
        light = &pole.AddComponent<TrafficLights>();
        for (int i = 0; i < 3; ++i) {
            lamps[i] = &world.Create("Lamp" + std::to_string(i));
            lamps[i]->Hide();
            light->lightObjects.push_back(lamps[i]);
        }
        light->no = no;
        light->switchLight = switchLight;
        pole.Show();
    }
    // Gives the index of the lamp only when exactly one is shown. None gives -1 and two or more
    // give 9, which matches no lamp, so an overlap fails the comparison.
    int Lit() {
        int lit = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (lamps[i]->shown()) lit = i, ++count;
        return count == 1 ? lit : (count == 0 ? -1 : 9);
    }
};

TEST(TrafficLights, CyclesZeroOneTwoZeroIndependentOfTheFrameRate) {
    for (double dt : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
        SCOPED_TRACE(dt);
        LightWorld w(dt);
        struct Sample {
            double t;
            int lamp;
        };
        double now = 0;
        for (Sample s :
             {Sample{1, 0}, Sample{3, 1}, Sample{4.5, 1}, Sample{6, 2}, Sample{8, 0}, Sample{20, 0}}) {
            // RunFor takes a duration while the samples hold absolute times, so the sample at 4.5
            // after the one at 3 runs 1.5 s more.
            w.world.RunFor(s.t - now);
            now = s.t;
            EXPECT_EQ(w.Lit(), s.lamp) << "at " << s.t;
        }
    }
}

TEST(TrafficLights, StartingOnLampOneWithoutSwitchGivesTheSameCycle) {
    LightWorld w(1.0 / 60, 1, false);
    w.world.RunFor(3);
    EXPECT_EQ(w.Lit(), 1);
    w.world.RunFor(3);
    EXPECT_EQ(w.Lit(), 2);
}

TEST(TrafficLights, WithoutSwitchItStaysOnLampZero) {
    LightWorld w(1.0 / 60, 0, false);
    w.world.RunFor(10);
    EXPECT_EQ(w.Lit(), 0);
}

TEST(TrafficLights, IndexPastTheLampsGoesDark) {
    LightWorld w(1.0 / 60, 3, false);
    w.world.RunFor(3);
    EXPECT_EQ(w.Lit(), -1);
    w.world.RunFor(10);
    EXPECT_EQ(w.Lit(), -1);
}

}  // namespace
}  // namespace gw
