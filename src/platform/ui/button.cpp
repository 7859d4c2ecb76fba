/*
 * Sends pointer clicks and direct calls through Press, which ignores them unless the button is
 * interactable and otherwise invokes onClick.
 */
#include "platform/ui/button.h"

#include "platform/core/reflect.h"

namespace gw {

void Button::OnPointerClick(PointerEventData&) { Press(); }

namespace {
std::uint64_t g_presses = 0;
}  // namespace

void Button::Press() {
    if (!IsInteractable()) return;
    // One count shared by all buttons, raised before the handlers run so they see this press
    // included.
    ++g_presses;
    onClick.Invoke();
}

std::uint64_t Button::pressCount() { return g_presses; }

REGISTER_COMPONENT(Button, interactable, normalColor, highlightedColor, pressedColor, disabledColor, targetGraphic,
                   onClick);
REGISTER_METHODS(Button, Press);

}  // namespace gw
