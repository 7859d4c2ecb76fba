#pragma once
// A HUD control that only some levels use (the supports and crane buttons): hidden at start in every
// other level, so a first-time player is not offered buttons that do nothing for the machine at hand.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"

namespace gw {

class ShownInLevels : public Behaviour {
public:
    Array<int> levels;

    void OnStart() override;
};

}  // namespace gw
