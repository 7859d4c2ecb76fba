#pragma once
// Clips drawing and presses of the subtree below this object to its rect.
#include "platform/core/behaviour.h"

namespace gw {

class Mask : public Behaviour {
public:
    // Draw this object's own graphic too (off: it only clips).
    bool showMaskGraphic = true;
};

}  // namespace gw
