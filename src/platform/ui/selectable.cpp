/*
 * Works out a control's state, and from it the tint, on each request from two counters kept by the
 * pointer events, so a change of interactable or of a canvas group needs no notification here.
 */
#include "platform/ui/selectable.h"

#include "platform/ui/canvas_group.h"

namespace gw {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
        if (g && g->enabled() && !g->interactable) return false;
    }
    return true;
}

Selectable::State Selectable::state() const {
    // The order is the precedence: disabled beats a held press, and a press beats hovering.
    if (!IsInteractable()) return State::Disabled;
    if (pressedBy_ > 0) return State::Pressed;
    if (hoveredBy_ > 0) return State::Highlighted;
    return State::Normal;
}

Color Selectable::tint() const {
    switch (state()) {
        case State::Normal: return normalColor;
        case State::Highlighted: return highlightedColor;
        case State::Pressed: return pressedColor;
        case State::Disabled: return disabledColor;
    }
    return normalColor;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) ++pressedBy_;
}
void Selectable::OnPointerUp(PointerEventData&) {
    // A press that began while not interactable was not counted, so its release must not take the
    // count below zero.
    if (pressedBy_ > 0) --pressedBy_;
}
void Selectable::OnPointerEnter(PointerEventData&) { ++hoveredBy_; }
void Selectable::OnPointerExit(PointerEventData&) {
    if (hoveredBy_ > 0) --hoveredBy_;
}
void Selectable::OnDisable() {
    // A press or hover still counted at this point could otherwise show again once the control is
    // re-enabled.
    pressedBy_ = 0;
    hoveredBy_ = 0;
}

}  // namespace gw
