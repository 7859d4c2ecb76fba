#pragma once
// Lets a button open or close a panel of the same screen (the main menu's "More" panel, a message).
#include "platform/core/behaviour.h"

namespace gw {

class PanelToggle : public Behaviour {
public:
    void Open() { gameObject().Show(); }
    void Close() { gameObject().Hide(); }
};

}  // namespace gw
