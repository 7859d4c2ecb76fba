#pragma once
// The excavator's first stick: up and down pitch the boom (FullArm) between its two stops, left and right
// swing the upper structure (ExcBase) round the full circle. Applied every physics step, speed degrees per
// step at full deflection; a released stick leaves both joints where they are.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Joystick;

class ExcavatorControlls : public Behaviour {
public:
    Link<Joystick> JoyStick;
    float VerticalMovement = 0;
    float HorizontalMovement = 0;
    Link<GameObject> FullArm;
    float UpperLimitFullArmAngle = 0;  // met while the boom angle decreases (stick pulled down)
    float LowerLimitFullArmAngle = 0;  // met while it increases (stick pushed up)
    Link<GameObject> ExcBase;
    float speed = 1;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    void GetJoyStick();
    void GetInput();
};

}  // namespace gw
