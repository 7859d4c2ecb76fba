#pragma once
// Rows and columns: a layout group places its shown children one after another (in child order) with
// spacing between them, inside the padding, aligned by childAlignment. Children keep their own sizes.
#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace gw {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};
REGISTER_RECORD(RectOffset, left, right, top, bottom)

class LayoutGroup : public Behaviour {
public:
    float spacing = 0;
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    bool horizontal() const { return horizontal_; }
    // The rect of child number `index` (among the shown children) inside this group's rect `own`, both
    // in canvas units relative to the same origin; sizes are the children's own sizes.
    Rect ChildRect(const Rect& own, const GameObject& child) const;
    // Width or height the children need along the layout direction, padding included.
    float PreferredLength(const Rect& own) const;

protected:
    explicit LayoutGroup(bool horizontal) : horizontal_(horizontal) {}

private:
    bool horizontal_;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(true) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace gw
