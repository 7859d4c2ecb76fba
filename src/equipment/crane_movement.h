#pragma once
// The crane truck's two sticks, applied once per rendered frame (so the rate follows the frame rate).
// CraneMovement luffs (local x) and slews (local y) the first joint; CraneSecondPart pitches the second.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Joystick;

class CraneMovement : public Behaviour {
public:
    Link<GameObject> firstPart;
    Link<Joystick> joyStick;
    float horizontal = 0;
    float vertical = 0;
    float x = 0;
    float y = 0;
    float speed = 0;
    // Where raising the boom ends: straight up (-90 degrees, read back as 270).
    float raisedStop = 270;

    void OnStart() override;
    void OnFrame() override;
};

class CraneSecondPart : public Behaviour {
public:
    Link<Joystick> joyStick;
    Link<GameObject> secondPartOfCrane;
    float vertical = 0;
    float x = 0;
    float speed = 0;
    // How far the second joint folds down under the boom.
    float foldStop = 150;

    void OnStart() override;
    void OnFrame() override;
};

}  // namespace gw
