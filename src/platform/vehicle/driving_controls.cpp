/*
 * Keeps process-wide lists of the enabled pedals and steering sticks and reduces each list to one
 * value on request. Objects enter their list when enabled and leave it when disabled or destroyed,
 * so the static Value functions need no scene search.
 */
#include "platform/vehicle/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/joystick.h"

namespace gw {

namespace {
std::vector<DrivingPedal*>& Live() {
    static std::vector<DrivingPedal*> pedals;
    return pedals;
}
std::vector<SteeringStick*>& LiveSticks() {
    static std::vector<SteeringStick*> sticks;
    return sticks;
}
}  // namespace

void DrivingPedal::OnEnable() {
    // Listed once, however often it is enabled.
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void DrivingPedal::OnDisable() {
    // A hidden pedal lets go, or the car would drive on with nobody pressing.
    pressed_ = false;
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
}

DrivingPedal::~DrivingPedal() {
    // Covers destruction without a prior OnDisable, which would leave a dangling pointer in the
    // list; erasing an absent entry does nothing.
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
}

float DrivingPedal::Value(DrivingControl control) {
    float v = 0;
    // The largest amount counts, not the sum: held pedals of 0.5 and 0.8 give 0.8.
    for (DrivingPedal* p : Live())
        if (p->control == control && p->pressed_) v = std::max(v, std::clamp(p->amount, 0.0f, 1.0f));
    return v;
}

void SteeringStick::OnEnable() {
    if (std::find(LiveSticks().begin(), LiveSticks().end(), this) == LiveSticks().end())
        LiveSticks().push_back(this);
}

void SteeringStick::OnDisable() {
    LiveSticks().erase(std::remove(LiveSticks().begin(), LiveSticks().end(), this), LiveSticks().end());
}

SteeringStick::~SteeringStick() {
    LiveSticks().erase(std::remove(LiveSticks().begin(), LiveSticks().end(), this), LiveSticks().end());
}

float SteeringStick::value() const {
    // A linked joystick wins; the one on this object is used only when the link gives none.
    const Joystick* j = stick.get();
    if (!j) j = gameObject().GetComponent<Joystick>();
    // A hidden stick has let go (the joystick releases its finger when disabled).
    if (!j || !j->isActiveAndEnabled()) return 0;
    return std::clamp(j->Horizontal(), -1.0f, 1.0f);
}

float SteeringStick::Value() {
    float v = 0;
    // Compared by magnitude but returned with its sign, so -0.7 beats 0.4. On a tie the stick
    // listed first wins.
    for (const SteeringStick* s : LiveSticks()) {
        const float x = s->value();
        if (std::fabs(x) > std::fabs(v)) v = x;
    }
    return v;
}

REGISTER_COMPONENT(DrivingPedal, control, amount);
REGISTER_COMPONENT(SteeringStick, stick);
REGISTER_METHODS(DrivingPedal, Press, Release);

}  // namespace gw
