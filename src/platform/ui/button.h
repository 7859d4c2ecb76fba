#pragma once
// A push button: a press released over it calls onClick (designer calls first, then code listeners).
#include <cstdint>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace gw {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event onClick;

    void OnPointerClick(PointerEventData& e) override;
    // As a click would, when interactable.
    void Press();
    // How many presses any button has taken since launch (the UI click sound follows it).
    static std::uint64_t pressCount();
};

}  // namespace gw
