#pragma once
// A path follower for the road vehicles: pure pursuit towards a look-ahead point, speed held low near the
// goal, forwards or in reverse. It only decides which pedals a finger should hold; the steering buttons are
// pressed until the front wheels reach the wanted angle and released to let them come back.
#include <vector>

#include "platform/core/math.h"

namespace gw::autopilot {

struct Pose {
    Vec3 position{};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    float speed = 0;       // km/h along forward, negative backwards
    float steerAngle = 0;  // degrees, positive to the right
    float maxSteerAngle = 35;
    float wheelBase = 2.6f;
};

struct DriveGoal {
    std::vector<Vec3> path;  // points to pass in order; the last is where to stop
    bool reverse = false;    // drive backwards along the path
    float cruise = 28;       // km/h on the open road
    float arrive = 7;        // km/h within slowRadius of the last point
    float slowRadius = 18;
    float stopRadius = 1.0f;  // close enough to the last point
    bool stop = false;        // hold still (a red light), whatever the path says
};

struct Pedals {
    bool throttle = false;
    bool brake = false;
    bool handbrake = false;
    bool left = false;
    bool right = false;
    bool arrived = false;
};

// Flat distance (x, z).
float FlatDistance(Vec3 a, Vec3 b);
// The wheel angle (degrees, positive right) that pure pursuit asks for to reach target from pose.
float PursuitAngle(const Pose& pose, Vec3 target, bool reverse);
// The look-ahead point on the path: the first point at least lookAhead away, else the last one.
Vec3 LookAheadPoint(const Pose& pose, const std::vector<Vec3>& path, float lookAhead);

Pedals Drive(const Pose& pose, const DriveGoal& goal);

}  // namespace gw::autopilot
