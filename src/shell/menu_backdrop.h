#pragma once
// The site behind the main menu's buttons: the camera rig this sits on turns slowly about the vertical
// axis, and its camera keeps the rig's centre at a set height of the screen. On a tall screen the camera
// widens its view so the machines stay in the picture, and the site can lie below the buttons.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class MenuBackdrop : public Behaviour {
public:
    float degreesPerSecond = 3.0f;           // negative turns the other way
    float fieldOfView = 40.0f;               // vertical, on a wide screen
    float minHorizontalFieldOfView = 60.0f;  // what a tall screen still shows across, degrees
    // Where the rig's centre sits on the screen, 0 bottom to 1 top, on a wide and on a tall screen.
    float wideScreenCentre = 0.5f;
    float tallScreenCentre = 0.25f;

    // The vertical field of view that shows at least minHorizontalFieldOfView across at this aspect.
    float FieldOfViewFor(float aspect) const;
    // The camera's downward tilt, degrees, that puts the rig's centre where this aspect wants it, seen
    // from the camera's place on the rig.
    float PitchFor(float aspect, Vec3 cameraLocal) const;

    void OnFrame() override;
};

}  // namespace gw
