#pragma once
// The store's shop front: its back button returns to where the store was opened from.
#include "platform/core/behaviour.h"

namespace gw {

class StoreFront : public Behaviour {
public:
    // Loads the scene stored under "StoreBackScene"; the main menu when none was stored.
    void StoreBackPressed();
};

}  // namespace gw
