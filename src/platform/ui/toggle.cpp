/*
 * Flips the switch on a click and reports each change, first through the Event, then to the code
 * listeners in the order they were added.
 */
#include "platform/ui/toggle.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace gw {

void Toggle::SetIsOn(bool value) {
    // Setting the value it already has notifies nobody. isOn changes before the calls, so a
    // listener that reads it sees the new value.
    if (value == isOn) return;
    isOn = value;
    onValueChanged.Invoke();
    auto listeners = valueListeners_;  // a listener may add listeners
    for (auto& fn : listeners) {
        if (Engine* e = Engine::TryGet()) e->Guard(this, "onValueChanged", [&] { fn(value); });
        else fn(value);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

REGISTER_COMPONENT(Toggle, isOn, interactable, normalColor, highlightedColor, pressedColor, disabledColor,
                   targetGraphic, graphic, onValueChanged);
REGISTER_METHODS(Toggle, SetIsOn, SetIsOnWithoutNotify);

}  // namespace gw
