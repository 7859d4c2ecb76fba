#pragma once
// The on-screen driving controls: hold-to-use pedals and steering buttons, or a steering stick in place of
// the buttons. Any number of them may exist (each finger holds one); the player's vehicle reads their
// combined state.
#include <algorithm>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/reflect.h"
#include "platform/ui/pointer_events.h"

namespace gw {

enum class DrivingControl { Throttle, Brake, Handbrake, SteerLeft, SteerRight };
REGISTER_ENUM(DrivingControl, Throttle, Brake, Handbrake, SteerLeft, SteerRight)

class DrivingPedal : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPressFeedback {
public:
    DrivingControl control = DrivingControl::Throttle;
    // How far the pedal goes down when held (a half-throttle button is 0.5).
    float amount = 1;

    bool pressed() const { return pressed_; }
    // Scripts and tests can work the pedal without a pointer.
    void Press() { pressed_ = true; }
    void Release() { pressed_ = false; }

    void OnPointerDown(PointerEventData&) override { pressed_ = true; }
    void OnPointerUp(PointerEventData&) override { pressed_ = false; }
    float pressDepth() const override { return pressed_ ? std::clamp(amount, 0.05f, 1.0f) : 0.0f; }
    bool showsPressDepth() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    ~DrivingPedal() override;

    // The strongest held pedal of that control, 0 when none is held.
    static float Value(DrivingControl control);

private:
    bool pressed_ = false;
};

class Joystick;

// Steers in proportion to the horizontal axis of an on-screen Joystick (a horizontalOnly one): half way to
// the rim is half lock.
class SteeringStick : public Behaviour {
public:
    Link<Joystick> stick;  // empty: the joystick on this object

    void OnEnable() override;
    void OnDisable() override;
    ~SteeringStick() override;

    // -1 full left .. 1 full right: the most deflected shown stick, 0 when none is held.
    static float Value();
    float value() const;
};

}  // namespace gw
