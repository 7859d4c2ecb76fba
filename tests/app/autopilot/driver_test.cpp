#include "app/autopilot/driver.h"

#include <gtest/gtest.h>

namespace gw::autopilot {
namespace {

// A vehicle at the origin facing +z (right is +x), at the given speed.
Pose At(float speed = 0, float steer = 0) {
    Pose p;
    p.speed = speed;
    p.steerAngle = steer;
    return p;
}

TEST(PursuitAngle, TurnsTowardsTheTargetForwardsAndBackwards) {
    struct Case {
        Vec3 target;
        bool reverse;
        int sign;  // of the wheel angle; 0: straight
    } cases[] = {
        {{0, 0, 20}, false, 0},
        {{5, 0, 20}, false, 1},
        {{-5, 0, 20}, false, -1},
        {{5, 0, -20}, false, 1},  // behind on the right: full lock right to turn round
        {{0, 0, -20}, true, 0},
        {{5, 0, -20}, true, 1},  // reversing: the rear swings right with the wheels
                                 // right
        {{-5, 0, -20}, true, -1},
    };
    for (const Case& c : cases) {
        float a = PursuitAngle(At(), c.target, c.reverse);
        if (c.sign == 0)
            EXPECT_NEAR(a, 0, 0.01f);
        else
            EXPECT_EQ(a > 0 ? 1 : -1, c.sign) << c.target.x << "," << c.target.z << " reverse " << c.reverse;
        EXPECT_LE(std::abs(a), At().maxSteerAngle);
    }
    EXPECT_FLOAT_EQ(PursuitAngle(At(), {5, 0, -20}, false), At().maxSteerAngle);
}

TEST(Drive, CruisesSlowsNearTheEndAndStopsThere) {
    DriveGoal goal;
    goal.path = {{0, 0, 100}};
    Pedals p = Drive(At(0), goal);
    EXPECT_TRUE(p.throttle);
    EXPECT_FALSE(p.brake);
    EXPECT_FALSE(Drive(At(goal.cruise), goal).throttle);  // at cruising speed: coast
    EXPECT_TRUE(Drive(At(goal.cruise + 10), goal).brake);

    goal.path = {{0, 0, 5}};  // near the end a cruising vehicle brakes
    EXPECT_TRUE(Drive(At(goal.cruise), goal).brake);
    goal.path = {{0, 0, 0.5f}};  // there: brake to a standstill, then the handbrake
    p = Drive(At(6), goal);
    EXPECT_TRUE(p.arrived);
    EXPECT_TRUE(p.brake);
    p = Drive(At(0), goal);
    EXPECT_FALSE(p.throttle || p.brake);
    EXPECT_TRUE(p.handbrake);
}

TEST(Drive, ReversesWithTheBrakePedalAndStopsWithTheThrottle) {
    // The automatic reverse gear: the brake pedal drives backwards from a standstill.
    DriveGoal goal;
    goal.path = {{0, 0, -30}};
    goal.reverse = true;
    goal.cruise = 6;
    Pedals p = Drive(At(0), goal);
    EXPECT_TRUE(p.brake);
    EXPECT_FALSE(p.throttle);
    p = Drive(At(-12), goal);  // too fast backwards: the throttle holds it back
    EXPECT_TRUE(p.throttle);
    goal.reverse =
        false;  // rolling backwards with a goal ahead: the throttle, never the brake (reverse gear)
    p = Drive(At(-8), goal);
    EXPECT_TRUE(p.throttle);
    EXPECT_FALSE(p.brake);
    goal.reverse = true;
    p = Drive(At(10), goal);  // and forwards with a goal behind: the brake
    EXPECT_TRUE(p.brake);
    EXPECT_FALSE(p.throttle);
    goal.stop = true;  // a red light
    p = Drive(At(-4), goal);
    EXPECT_TRUE(p.throttle);
    EXPECT_FALSE(p.brake);
}

TEST(Drive, PressesASteeringButtonUntilTheWheelsReachTheAngle) {
    DriveGoal goal;
    goal.path = {{8, 0, 10}};
    Pedals p = Drive(At(10, 0), goal);
    EXPECT_TRUE(p.right);
    EXPECT_FALSE(p.left);
    p = Drive(At(10, 34), goal);  // already further round than asked: let go and the wheels come back
    EXPECT_FALSE(p.right || p.left);
}

}  // namespace
}  // namespace gw::autopilot
