/*
 * Turns drags and wheel turns into moves of the content's anchoredPosition. Both go through
 * ScrollBy, which moves first, then measures the resulting screen rects and pushes the content
 * back where it went past an end. Measuring is done in screen pixels while anchoredPosition is in
 * canvas units, so corrections are divided by the canvas scale before they are applied.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>

#include "platform/core/reflect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui_placement.h"

namespace gw {
namespace {

struct Extent {
    Rect view;     // screen pixels
    Rect content;  // screen pixels, grown to what a layout group lays out (from its top and left)
    float scale = 1;
};

bool Measure(const ScrollRect& s, Extent& out) {
    RectTransform* content = s.content.get();
    if (!content) return false;
    const GameObject& viewObject = s.viewport ? s.viewport->gameObject() : s.gameObject();
    out.view = ScreenRectOf(viewObject);
    out.content = ScreenRectOf(content->gameObject());
    const Canvas* canvas = ui_detail::RootCanvasOf(content->gameObject());
    out.scale = canvas ? canvas->scaleFactor() : 1;
    // A layout group may need more length than the content rect has. PreferredLength gets the rect
    // in canvas units, so the size is divided by the scale and the answer multiplied back to
    // pixels.
    if (const LayoutGroup* layout = content->gameObject().GetComponent<LayoutGroup>(); layout && layout->enabled()) {
        Rect own{0, 0, out.content.width / out.scale, out.content.height / out.scale};
        float need = layout->PreferredLength(own) * out.scale;
        if (layout->horizontal()) {
            out.content.width = std::max(out.content.width, need);
        } else if (need > out.content.height) {
            // y is the bottom edge, so it must drop for the top to stay put: y 100, height 300 and
            // need 500 give y -100 and height 500, with the top still at 400.
            out.content.y = out.content.yMax() - need;
            out.content.height = need;
        }
    }
    return true;
}

// How far (pixels) the content must move so that it covers the viewport where it can, top and left first.
float Correction(float viewLo, float viewHi, float lo, float hi, bool fromHigh) {
    // Content no longer than the view is pinned to its top (fromHigh) or left. Longer content
    // moves only when one of its ends is inside the view: from the top, view 0..400 and content
    // -100..350 give +50.
    if (hi - lo <= viewHi - viewLo) return fromHigh ? viewHi - hi : viewLo - lo;
    if (fromHigh ? hi < viewHi : lo > viewLo) return fromHigh ? viewHi - hi : viewLo - lo;
    if (fromHigh ? lo > viewLo : hi < viewHi) return fromHigh ? viewLo - lo : viewHi - hi;
    return 0;
}

}  // namespace

void ScrollRect::ScrollBy(Vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (horizontal) c->anchoredPosition.x += delta.x;
    if (vertical) c->anchoredPosition.y += delta.y;
    Extent e;
    if (!Measure(*this, e)) return;
    if (vertical) c->anchoredPosition.y += Correction(e.view.y, e.view.yMax(), e.content.y, e.content.yMax(), true) / e.scale;
    if (horizontal) c->anchoredPosition.x += Correction(e.view.x, e.view.xMax(), e.content.x, e.content.xMax(), false) / e.scale;
}

float ScrollRect::verticalNormalizedPosition() const {
    Extent e;
    if (!Measure(*this, e)) return 1;
    float range = e.content.height - e.view.height;
    if (range <= 0) return 1;
    // The content's top above the view's top, as a share of the hidden length: 150 of 600 pixels
    // gives 0.75.
    return Clamp01(1 - (e.content.yMax() - e.view.yMax()) / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    Extent e;
    if (!Measure(*this, e) || !content) return;
    float range = std::max(0.0f, e.content.height - e.view.height);
    float wantedTop = e.view.yMax() + (1 - Clamp01(v)) * range;
    content->anchoredPosition.y += (wantedTop - e.content.yMax()) / e.scale;
}

void ScrollRect::OnBeginDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& e) {
    const Canvas* canvas = ui_detail::RootCanvasOf(gameObject());
    float scale = canvas ? canvas->scaleFactor() : 1;
    ScrollBy(e.delta / scale);
}

void ScrollRect::OnEndDrag(PointerEventData&) {}

void ScrollRect::OnScroll(PointerEventData& e) { ScrollBy({0, -e.scrollDelta * scrollSensitivity}); }

REGISTER_COMPONENT(ScrollRect, content, viewport, vertical, horizontal, scrollSensitivity);

}  // namespace gw
