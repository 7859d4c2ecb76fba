#pragma once
// One level button of the level-selection screen: locked (not interactive, lock shown) or unlocked.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"

namespace gw {

class LevelSelectionButton : public Behaviour {
public:
    Link<GameObject> Lock;
    Link<Text> t;
    std::string name;

    void LockButton();
    void UnlockButton();
};

}  // namespace gw
