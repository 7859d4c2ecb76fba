#include "platform/ui/button.h"

#include "platform/core/reflect.h"

namespace gw {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

REGISTER_COMPONENT(Button, interactable, normalColor, highlightedColor, pressedColor, disabledColor, targetGraphic,
                   onClick);
REGISTER_METHODS(Button, Press);

}  // namespace gw
