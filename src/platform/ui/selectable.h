#pragma once
// What buttons and toggles share: an interactable switch and a colour tint of their target graphic by
// state. The tint multiplies the graphic's own colour when drawn.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"

namespace gw {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPressFeedback {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic tinted by state; when unset, the graphic on this object.
    Link<Graphic> targetGraphic;

    // Interactable, enabled, shown, and no canvas group above it turns interaction off.
    bool IsInteractable() const;
    State state() const;
    Color tint() const;
    Graphic* graphic() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnDisable() override;
    float pressDepth() const override { return state() == State::Pressed ? 1.0f : 0.0f; }

private:
    int pressedBy_ = 0;
    int hoveredBy_ = 0;
};

}  // namespace gw
