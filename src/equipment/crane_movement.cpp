#include "equipment/crane_movement.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/joystick.h"

namespace gw {

void CraneMovement::OnStart() {
    joyStick = gameObject().GetComponent<Joystick>();
}

void CraneMovement::OnFrame() {
    vertical = joyStick->GetAxis("Vertical");
    horizontal = joyStick->GetAxis("Horizontal");
    Transform& joint = firstPart->transform();
    if (vertical != 0) {
        x = joint.localEulerAngles().x + vertical * speed;
        log::Info("newVertical value: {} x :{}", vertical, x);
        // Lowering stops one degree inside its band, raising at the top of the travel (the raise runs
        // down from 360 once the boom is above level, so the band is the quarter before the stop).
        if (vertical > 0 && 30 < x && x < 35) x = 34;
        if (vertical < 0 && raisedStop - 90 < x && x < raisedStop) x = raisedStop;
        Vec3 e = joint.localEulerAngles();
        joint.SetLocalEulerAngles({x, e.y, e.z});
    }
    if (horizontal != 0) {
        y = joint.localEulerAngles().y + horizontal * speed;
        if (y > 360 && horizontal > 0) y = 0;
        Vec3 e = joint.localEulerAngles();
        joint.SetLocalEulerAngles({e.x, y, e.z});
    }
}

void CraneSecondPart::OnStart() {
    joyStick = gameObject().GetComponent<Joystick>();
}

void CraneSecondPart::OnFrame() {
    vertical = joyStick->GetAxis("Vertical");
    if (vertical == 0) return;
    Transform& joint = secondPartOfCrane->transform();
    x = joint.localEulerAngles().x + vertical * speed;
    if (vertical > 0) log::Info("x value: {}", x);
    if (vertical < 0 && x < 0) x = 0;
    if (vertical > 0 && x > foldStop) x = foldStop;
    Vec3 e = joint.localEulerAngles();
    joint.SetLocalEulerAngles({x, e.y, e.z});
}

REGISTER_COMPONENT(CraneMovement, firstPart, joyStick, horizontal, vertical, x, y, speed, raisedStop);
REGISTER_COMPONENT(CraneSecondPart, joyStick, secondPartOfCrane, vertical, x, speed, foldStop);

}  // namespace gw
