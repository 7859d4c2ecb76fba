/*
 * Locks or unlocks a level button by switching input on whichever of Button and Toggle its object
 * carries, together with the lock picture. Either component may be absent, but Lock is used
 * without a test and must be linked.
 */
#include "progression/level_selection_button.h"

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"

namespace gw {

void LevelSelectionButton::LockButton() {
    if (auto* b = gameObject().GetComponent<Button>()) b->interactable = false;
    if (auto* tg = gameObject().GetComponent<Toggle>()) tg->interactable = false;
    Lock->Show();
}

void LevelSelectionButton::UnlockButton() {
    log::Info("UnlockButton: {}", name);
    if (auto* b = gameObject().GetComponent<Button>()) b->interactable = true;
    if (auto* tg = gameObject().GetComponent<Toggle>()) tg->interactable = true;
    Lock->Hide();
}

REGISTER_COMPONENT(LevelSelectionButton, Lock, t, name);
REGISTER_METHODS(LevelSelectionButton, LockButton, UnlockButton);

}  // namespace gw
