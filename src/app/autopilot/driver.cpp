#include "app/autopilot/driver.h"

#include <algorithm>
#include <cmath>

namespace gw::autopilot {
namespace {

constexpr float kRad2Deg = 57.29578f;
constexpr float kSteerDeadband = 1.5f;  // degrees the wheels may differ from the wanted angle

float Flat(Vec3 v, Vec3 axis) {
    return v.x * axis.x + v.z * axis.z;
}

}  // namespace

float FlatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

float PursuitAngle(const Pose& pose, Vec3 target, bool reverse) {
    Vec3 d = target - pose.position;
    float ahead = Flat(d, pose.forward);
    float side = Flat(d, pose.right);
    if (reverse) {
        // Backwards the rear leads: the target ahead of the rear, and the wheels turn the nose the other way.
        ahead = -ahead;
        side = -side;
    }
    float ld2 = ahead * ahead + side * side;
    if (ld2 < 1e-4f) return 0;
    float angle;
    if (ahead <= 0) {
        angle = side >= 0 ? pose.maxSteerAngle : -pose.maxSteerAngle;  // behind: turn round at full lock
    } else {
        // Pure pursuit: curvature 2 y / L², wheel angle atan(curvature × wheel base).
        float curvature = 2 * side / ld2;
        angle = std::atan(curvature * pose.wheelBase) * kRad2Deg;
    }
    if (reverse) angle = -angle;
    return std::clamp(angle, -pose.maxSteerAngle, pose.maxSteerAngle);
}

Vec3 LookAheadPoint(const Pose& pose, const std::vector<Vec3>& path, float lookAhead) {
    for (const Vec3& p : path)
        if (FlatDistance(p, pose.position) >= lookAhead) return p;
    return path.empty() ? pose.position : path.back();
}

Pedals Drive(const Pose& pose, const DriveGoal& goal) {
    Pedals out;
    if (goal.path.empty()) {
        out.brake = pose.speed > 0.5f;
        out.throttle = pose.speed < -0.5f;
        out.arrived = true;
        return out;
    }
    const Vec3 end = goal.path.back();
    const float toEnd = FlatDistance(pose.position, end);
    const float along = goal.reverse ? -pose.speed : pose.speed;  // speed in the wanted direction

    // Speed: cruise, slower near the end, and a standstill at it or at a red light.
    float wanted = goal.cruise;
    if (toEnd < goal.slowRadius) wanted = std::max(goal.arrive, goal.cruise * toEnd / goal.slowRadius);
    bool there = toEnd <= goal.stopRadius;
    // Passing the end (it is now behind the leading end) also counts: the vehicle stops where it is.
    Vec3 d = end - pose.position;
    float endAhead = Flat(d, pose.forward) * (goal.reverse ? -1.f : 1.f);
    if (goal.path.size() == 1 && toEnd < goal.stopRadius * 3 && endAhead < 0) there = true;
    if (there || goal.stop) wanted = 0;
    out.arrived = there;

    // With the automatic reverse gear the brake pedal drives backwards from a standstill and the throttle
    // brakes a reversing vehicle, so "go" and "stop" swap sides in reverse.
    bool go = false, stop = false;
    if (wanted == 0) {
        stop = std::fabs(along) > 0.3f || along > 0;
        if (std::fabs(pose.speed) <= 0.3f) stop = false;
    } else if (along < wanted - 1) {
        go = true;
    } else if (along > wanted + 3) {
        stop = true;
    }
    if ((wanted == 0 && std::fabs(pose.speed) > 0.3f) || along < -0.5f) {
        // Stopping, or moving the wrong way: press the pedal that opposes the motion. (Braking a vehicle
        // that rolls backwards would drive it on backwards in its reverse gear.)
        out.brake = pose.speed > 0;
        out.throttle = pose.speed < 0;
    } else if (!goal.reverse) {
        out.throttle = go;
        out.brake = stop;
    } else {
        out.brake = go;
        out.throttle = stop;
    }
    if (wanted == 0 && std::fabs(pose.speed) <= 0.3f) out.handbrake = true;

    // Steering: pure pursuit with a look-ahead that grows with speed.
    float lookAhead = std::clamp(std::fabs(pose.speed) * 0.35f, 4.0f, 12.0f);
    if (goal.reverse) lookAhead = std::min(lookAhead, 5.0f);
    Vec3 target = LookAheadPoint(pose, goal.path, lookAhead);
    float angle = there ? 0 : PursuitAngle(pose, target, goal.reverse);
    if (angle > 0.5f)
        out.right = pose.steerAngle < angle - kSteerDeadband;
    else if (angle < -0.5f)
        out.left = pose.steerAngle > angle + kSteerDeadband;
    // Near zero: let the wheels come back on their own.
    return out;
}

}  // namespace gw::autopilot
