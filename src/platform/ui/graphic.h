#pragma once
// Something a UI tree draws: images and texts. A shown, enabled graphic with raycastTarget set is what
// the event system's ray cast hits.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

}  // namespace gw
