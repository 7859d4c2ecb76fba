#pragma once
// The rectangle of a UI object. Anchors pick a region of the parent's rect (in fractions), the pivot is
// the point of this rect that sits at the anchor reference plus anchoredPosition (plus the transform's
// local x/y, so code that moves a panel by its local position works), and sizeDelta is the size beyond
// the anchor region. Local scale scales the rect about its pivot; rotation is ignored.
// Canvas units are the canvas's reference pixels; screen rects are pixels with the origin bottom-left.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Rect Intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // This rect in its parent's canvas units, relative to the parent rect's bottom-left corner.
    Rect rect() const;
    // Width and height in canvas units.
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    // On screen, in pixels (origin bottom-left), with canvas scaling and layout groups applied.
    Rect screenRect() const;

    // Places the rect inside a parent rect given in the same units; the core of all UI layout.
    static Rect Place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                      Vec2 sizeDelta);
};

// Screen rect of any object in a UI tree: objects without a RectTransform behave as one with the
// defaults (100 x 100 at the parent's centre). Outside any canvas, the whole screen.
Rect ScreenRectOf(const GameObject& object);

}  // namespace gw
