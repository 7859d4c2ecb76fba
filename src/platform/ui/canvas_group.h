#pragma once
// Settings for a whole subtree: alpha multiplies its drawing; interactable false makes its buttons and
// toggles inert (they still catch presses, so nothing behind them gets one); blocksRaycasts false lets
// presses pass through the subtree to what lies behind.
#include "platform/core/behaviour.h"
#include "platform/ui/unit_float.h"

namespace gw {

class CanvasGroup : public Behaviour {
public:
    UnitFloat alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace gw
