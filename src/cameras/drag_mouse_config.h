#pragma once
// Placed on a vehicle: the orbit radius the free-look camera uses for it.
#include "platform/core/behaviour.h"

namespace gw {

class DragMouseConfig : public Behaviour {
public:
    float Distance = 5.0f;

    // Hands Distance to the scene's orbit camera, if there is one.
    void SetDistance();
};

}  // namespace gw
