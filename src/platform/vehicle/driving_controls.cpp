#include "platform/vehicle/driving_controls.h"

#include <algorithm>

namespace gw {

namespace {
std::vector<DrivingPedal*>& Live() {
    static std::vector<DrivingPedal*> pedals;
    return pedals;
}
}  // namespace

void DrivingPedal::OnEnable() {
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void DrivingPedal::OnDisable() {
    // A hidden pedal lets go, or the car would drive on with nobody pressing.
    pressed_ = false;
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
}

DrivingPedal::~DrivingPedal() {
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
}

float DrivingPedal::Value(DrivingControl control) {
    float v = 0;
    for (DrivingPedal* p : Live())
        if (p->control == control && p->pressed_) v = std::max(v, std::clamp(p->amount, 0.0f, 1.0f));
    return v;
}

REGISTER_COMPONENT(DrivingPedal, control, amount);
REGISTER_METHODS(DrivingPedal, Press, Release);

}  // namespace gw
