#pragma once
// The excavator's second stick: left and right curl the bucket hand, up and down pitch the digging arm,
// both between their stops by the boom's rule. The hand's last commanded angle also says whether the
// bucket is curled up (picked up) or tipped out (dropped down); both are written to the player state
// store after every frame.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Joystick;

class ExcavatorControllsDigging : public Behaviour {
public:
    Link<Joystick> JoyStick;
    // Crossed names, kept as the scenes know them: VerticalMovement carries the "Horizontal" axis.
    float VerticalMovement = 0;
    float HorizontalMovement = 0;
    Link<GameObject> ExcavatorHand;
    float ExcavatorHandAngleLimitLower = 0;
    float ExcavatorHandAngleLimitUpper = 0;
    Link<GameObject> ExcavatorArm;
    float ExcavatorArmAngleLimitLower = 0;
    float ExcavatorArmAngleLimitUpper = 0;
    float speed = 1;
    float handX = 0;
    bool HasHandPickedUp = false;
    bool HasHandDropedDown = false;
    bool excavatorFrontHand = false;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;

    void GetJoyStick();
    void GetInput();
    void SetHasHandPickedUp();
    void SetHasHandDropedDown();
};

}  // namespace gw
