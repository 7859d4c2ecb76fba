/*
 * Steps the hand and arm joints from one joystick and derives two bucket flags from the hand's
 * angle. Each physics step computes the flags first and moves the joints afterwards; OnAfterFrame
 * then publishes the flags, so the stored values trail the hand by one step.
 */
#include "equipment/excavator_controlls_digging.h"

#include "equipment/joint_step.h"
#include "platform/core/reflect.h"
#include "platform/storage/player_state.h"
#include "platform/ui/joystick.h"

namespace gw {

// Also at creation: the first physics step comes before the first start.
void ExcavatorControllsDigging::OnCreate() {
    GetJoyStick();
}
void ExcavatorControllsDigging::OnStart() {
    GetJoyStick();
}

void ExcavatorControllsDigging::GetJoyStick() {
    // Keeps a link that is already set and looks on this object otherwise.
    if (!JoyStick) JoyStick = gameObject().GetComponent<Joystick>();
}

void ExcavatorControllsDigging::GetInput() {
    VerticalMovement = JoyStick->GetAxis("Horizontal");
    HorizontalMovement = JoyStick->GetAxis("Vertical");
}

void ExcavatorControllsDigging::SetHasHandPickedUp() {
    // The hand's type picks the range, and the same angle can mean opposite things: 340 counts as
    // picked up for a front hand but as dropped down for the other kind. Between the ranges both
    // flags are false.
    HasHandPickedUp = excavatorFrontHand ? (330 <= handX && handX <= 355) : (50 <= handX && handX <= 90);
}

void ExcavatorControllsDigging::SetHasHandDropedDown() {
    HasHandDropedDown = excavatorFrontHand ? (5 <= handX && handX <= 10) : (330 <= handX && handX <= 350);
}

void ExcavatorControllsDigging::OnPhysicsStep() {
    // The flags describe the hand as the previous step left it.
    SetHasHandPickedUp();
    SetHasHandDropedDown();
    GetInput();
    if (VerticalMovement != 0) {
        Transform& hand = ExcavatorHand->transform();
        // handX changes only while the stick is deflected. Its default of 0 lies in none of the
        // flag ranges, so both flags stay false until the hand is moved into one.
        handX = joint::Step(hand.localEulerAngles().x, VerticalMovement, speed, ExcavatorHandAngleLimitUpper,
                            ExcavatorHandAngleLimitLower);
        Vec3 e = hand.localEulerAngles();
        hand.SetLocalEulerAngles({handX, e.y, e.z});
    }
    if (HorizontalMovement != 0) {
        Transform& arm = ExcavatorArm->transform();
        // The arm follows the same stepping rule, but its angle stays local because no flag
        // depends on it.
        float a = joint::Step(arm.localEulerAngles().x, HorizontalMovement, speed,
                              ExcavatorArmAngleLimitUpper, ExcavatorArmAngleLimitLower);
        Vec3 e = arm.localEulerAngles();
        arm.SetLocalEulerAngles({a, e.y, e.z});
    }
}

void ExcavatorControllsDigging::OnAfterFrame() {
    PlayerState::SetInt("HasHandPickedUp", HasHandPickedUp ? 1 : 0);
    PlayerState::SetInt("HasHandDropedDown", HasHandDropedDown ? 1 : 0);
}

REGISTER_COMPONENT(ExcavatorControllsDigging, JoyStick, VerticalMovement, HorizontalMovement, ExcavatorHand,
                   ExcavatorHandAngleLimitLower, ExcavatorHandAngleLimitUpper, ExcavatorArm,
                   ExcavatorArmAngleLimitLower, ExcavatorArmAngleLimitUpper, speed, handX, HasHandPickedUp,
                   HasHandDropedDown, excavatorFrontHand);

}  // namespace gw
