#pragma once
// A scrolling list: drag or wheel moves content (its anchored position) within the viewport (this
// object's rect when unset), never past either end. Vertical only unless horizontal is set.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace gw {

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                   public IScrollHandler {
public:
    Link<RectTransform> content;
    Link<RectTransform> viewport;
    bool vertical = true;
    bool horizontal = false;
    // Canvas units per wheel notch.
    float scrollSensitivity = 40;

    // 1 at the top of the content, 0 at the bottom; 1 when everything fits.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    // Moves the content by delta canvas units (y up), clamped to the ends.
    void ScrollBy(Vec2 delta);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
};

}  // namespace gw
