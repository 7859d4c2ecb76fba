#pragma once
// The joint rule the operator controls share: the stick's value times speed is added to the joint's
// read-back angle (degrees in [0, 360)). Crossing the 360/0 seam wraps to just below 360 or to 0, dropping
// the overshoot, and each stop is a 10-degree capture band just beyond its limit, so a travel may run
// through the seam (a stop in the 300s and one below 90).
namespace gw::joint {

inline float Wrap(float a, float axis) {
    if (a < 0 && axis < 0) return 359.99f;
    if (a > 360 && axis > 0) return 0;
    return a;
}

// upper: the stop met while the angle decreases; lower: the stop met while it increases.
inline float Stop(float a, float axis, float upper, float lower) {
    if (axis < 0 && upper - 10 < a && a < upper) return upper;
    if (axis > 0 && lower < a && a < lower + 10) return lower;
    return a;
}

inline float Step(float current, float axis, float speed, float upper, float lower) {
    return Stop(Wrap(current + axis * speed, axis), axis, upper, lower);
}

}  // namespace gw::joint
