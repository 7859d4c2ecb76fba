/*
 * Turns two joints from one joystick that is read afresh on every physics step. A nonzero axis
 * takes the joint's current local angle, advances it by the shared joint rule and writes back that
 * one component, keeping the other two.
 */
#include "equipment/excavator_controlls.h"

#include "equipment/joint_step.h"
#include "platform/core/reflect.h"
#include "platform/ui/joystick.h"

namespace gw {

// Also at creation: the first physics step comes before the first start.
void ExcavatorControlls::OnCreate() {
    GetJoyStick();
}
void ExcavatorControlls::OnStart() {
    GetJoyStick();
}

void ExcavatorControlls::GetJoyStick() {
    // A joystick already linked is kept, so the second call from OnStart does no new lookup.
    if (!JoyStick) JoyStick = gameObject().GetComponent<Joystick>();
}

void ExcavatorControlls::GetInput() {
    VerticalMovement = JoyStick->GetAxis("Vertical");
    HorizontalMovement = JoyStick->GetAxis("Horizontal");
}

void ExcavatorControlls::OnPhysicsStep() {
    GetInput();
    if (VerticalMovement != 0) {
        Transform& boom = FullArm->transform();
        // With an upper limit of 300, a step from 300.5 to 299.5 lands in the capture band and
        // returns 300. Steps of 10 degrees or more could jump over the band.
        float a = joint::Step(boom.localEulerAngles().x, VerticalMovement, speed, UpperLimitFullArmAngle,
                              LowerLimitFullArmAngle);
        Vec3 e = boom.localEulerAngles();
        boom.SetLocalEulerAngles({a, e.y, e.z});
    }
    if (HorizontalMovement != 0) {
        Transform& base = ExcBase->transform();
        float a = joint::Wrap(base.localEulerAngles().y + HorizontalMovement * speed, HorizontalMovement);
        Vec3 e = base.localEulerAngles();
        base.SetLocalEulerAngles({e.x, a, e.z});
    }
}

REGISTER_COMPONENT(ExcavatorControlls, JoyStick, VerticalMovement, HorizontalMovement, FullArm,
                   UpperLimitFullArmAngle, LowerLimitFullArmAngle, ExcBase, speed);

}  // namespace gw
