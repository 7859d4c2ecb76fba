#pragma once
// The free-look camera: circles the target at `distance`, turned by dragging outside the HUD. The drag
// feeds a turning velocity that glides to a stop after the finger lifts. Scenery on `Layermask` between
// the target and the camera pulls the camera in. The vehicle follow camera on the same object enables
// this component in its orbit mode and disables it otherwise.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class DragMouseOrbit : public Behaviour {
public:
    Link<Transform> target;
    float distance = 5.0f;
    float xSpeed = 2.0f;
    float ySpeed = 2.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    float smoothTime = 2.0f;
    int Layermask = 0;
    float rotationYAxis = 0.0f;
    float rotationXAxis = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    bool dragging = false;

    void CameraSet(GameObject* tar);
    bool IsPointerOverUIObject() const;
    static float ClampAngle(float angle, float min, float max);

    void OnEnable() override;
    void OnAfterFrame() override;

private:
    void ReadDrag();
};

}  // namespace gw
