/*
 * Computes UI rects from anchors, pivots, scale and layout groups. CanvasRectOf climbs from an
 * object to its root canvas, then places each level inside its parent's rect on the way back down,
 * through PlaceChild. The results are in canvas units from one common origin; ScreenRectOf
 * multiplies them into pixels and rect() makes them relative to the parent. Nothing is cached
 * here, so a call sees the current fields.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/reflect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui_placement.h"

namespace gw {

// Rects that don't overlap give a size of 0, never a negative one: spans 0 to 10 and 20 to 30 give
// x 20 and width 0.
Rect Rect::Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// In an 800 by 600 parent at the origin, anchors and pivot at 0.5, pos (10, 0) and sizeDelta (100,
// 40) give x 360, y 280. With anchors 0 and 1 the size follows the parent: a sizeDelta of -20
// makes it 780 wide.
Rect RectTransform::Place(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 sizeDelta) {
    Vec2 lo{parent.x + parent.width * aMin.x, parent.y + parent.height * aMin.y};
    Vec2 hi{parent.x + parent.width * aMax.x, parent.y + parent.height * aMax.y};
    Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
    // Where the pivot sits when anchoredPosition is zero: the anchor region's point at the pivot fractions.
    Vec2 ref{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    Vec2 at = ref + pos;
    return {at.x - size.x * pivot.x, at.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    Rect own;
    const Canvas* canvas = nullptr;
    if (!ui_detail::CanvasRectOf(gameObject(), own, canvas)) return ui_detail::PlaceOwn(Rect{}, gameObject());
    Transform* p = transform().parent();
    Rect parent;
    // False for a root canvas below a plain object; its rect then stays in canvas coordinates.
    if (p && ui_detail::CanvasRectOf(p->gameObject(), parent, canvas)) {
        own.x -= parent.x;
        own.y -= parent.y;
    }
    return own;
}

Rect RectTransform::screenRect() const { return ScreenRectOf(gameObject()); }

namespace ui_detail {

bool IsRootCanvas(const GameObject& object) {
    const Canvas* c = object.GetComponent<Canvas>();
    if (!c || !c->enabled()) return false;
    // A disabled canvas above doesn't count, so a nested canvas becomes a root when the outer ones
    // are switched off.
    for (Transform* p = object.transform().parent(); p; p = p->parent()) {
        const Canvas* above = p->gameObject().GetComponent<Canvas>();
        if (above && above->enabled()) return false;
    }
    return true;
}

const Canvas* RootCanvasOf(const GameObject& object) {
    const Canvas* found = nullptr;
    for (const GameObject* g = &object; g;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        const Canvas* c = g->GetComponent<Canvas>();
        // Overwritten on the way up, so the topmost enabled canvas wins, in agreement with
        // IsRootCanvas.
        if (c && c->enabled()) found = c;
    }
    return found;
}

Rect PlaceOwn(const Rect& parent, const GameObject& object) {
    // Stands in for objects without a RectTransform, so they too can be placed.
    static const RectTransform kDefaults;
    const RectTransform* rt = object.GetComponent<RectTransform>();
    const RectTransform& r = rt ? *rt : kDefaults;
    Vec3 local = object.transform().localPosition();
    Rect placed = RectTransform::Place(parent, r.anchorMin, r.anchorMax, r.pivot,
                                       r.anchoredPosition + Vec2{local.x, local.y}, r.sizeDelta);
    Vec3 s = object.transform().localScale();
    if (s.x != 1 || s.y != 1) {
        // Scaling keeps the pivot point fixed: a width of 100 at x 0 with pivot 0.5 and scale 2
        // becomes 200 at x -50.
        Vec2 at{placed.x + placed.width * r.pivot.x, placed.y + placed.height * r.pivot.y};
        placed.width *= s.x;
        placed.height *= s.y;
        placed.x = at.x - placed.width * r.pivot.x;
        placed.y = at.y - placed.height * r.pivot.y;
    }
    return placed;
}

Rect PlaceChild(const Rect& parent, const GameObject& parentObject, const GameObject& object) {
    const LayoutGroup* layout = parentObject.GetComponent<LayoutGroup>();
    // Hidden objects bypass the group, which gives them no slot.
    if (layout && layout->enabled() && object.shown()) return layout->ChildRect(parent, object);
    return PlaceOwn(parent, object);
}

// Returns false with out and canvas untouched when there is no enabled canvas above. A root canvas
// takes its rect from the canvas itself, not from its RectTransform.
bool CanvasRectOf(const GameObject& object, Rect& out, const Canvas*& canvas) {
    if (IsRootCanvas(object)) {
        canvas = object.GetComponent<Canvas>();
        out = canvas->canvasRect();
        return true;
    }
    Transform* p = object.transform().parent();
    if (!p) return false;
    Rect parent;
    if (!CanvasRectOf(p->gameObject(), parent, canvas)) return false;
    out = PlaceChild(parent, p->gameObject(), object);
    return true;
}

}  // namespace ui_detail

Rect ScreenRectOf(const GameObject& object) {
    Rect r;
    const Canvas* canvas = nullptr;
    // Outside a canvas the whole screen is the answer.
    if (!ui_detail::CanvasRectOf(object, r, canvas)) {
        Vec2 s = UiScreen::size();
        return {0, 0, s.x, s.y};
    }
    // A factor of 2 turns (10, 20, 100, 40) into (20, 40, 200, 80).
    float f = canvas->scaleFactor();
    return {r.x * f, r.y * f, r.width * f, r.height * f};
}

REGISTER_COMPONENT(RectTransform, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);

}  // namespace gw
