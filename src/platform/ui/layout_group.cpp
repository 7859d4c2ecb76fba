/*
 * Works out where a row or column puts a child, without storing anything. ChildRect asks
 * PreferredLength for the space the shown children take, turns what is left over into a starting
 * offset by the alignment, then walks the children up to the one wanted. Sizes come from PlaceOwn,
 * so the group moves children but doesn't resize them.
 */
#include "platform/ui/layout_group.h"

#include "platform/ui/ui_placement.h"

namespace gw {
namespace {

// The order matters: Column and Row cast 0, 1 and 2 straight to these.
enum class Align { Start, Middle, End };

// Columns of TextAnchor: left, centre, right. Rows: upper, middle, lower.
Align Column(TextAnchor a) { return static_cast<Align>(static_cast<int>(a) % 3); }
// A value of 5 is row 1, Middle, and column 2, End.
Align Row(TextAnchor a) { return static_cast<Align>(static_cast<int>(a) / 3); }

}  // namespace

// Widths 50 and 70 with spacing 10 and padding 5 on both sides need 140. With no shown children
// only the padding remains.
float LayoutGroup::PreferredLength(const Rect& own) const {
    float total = 0;
    int n = 0;
    for (Transform* ch : transform().children()) {
        if (!ch->gameObject().shown()) continue;
        Rect r = ui_detail::PlaceOwn(own, ch->gameObject());
        total += horizontal_ ? r.width : r.height;
        ++n;
    }
    if (n > 1) total += spacing * static_cast<float>(n - 1);
    return total + static_cast<float>(horizontal_ ? padding.left + padding.right : padding.top + padding.bottom);
}

Rect LayoutGroup::ChildRect(const Rect& own, const GameObject& child) const {
    Rect inner{own.x + static_cast<float>(padding.left), own.y + static_cast<float>(padding.bottom),
               own.width - static_cast<float>(padding.left + padding.right),
               own.height - static_cast<float>(padding.top + padding.bottom)};
    // The padding is taken off again because inner already leaves it out.
    float content = PreferredLength(own) -
                    static_cast<float>(horizontal_ ? padding.left + padding.right : padding.top + padding.bottom);
    float cursor = 0;  // distance along the layout direction from the start of the row or column
    Align along = horizontal_ ? Column(childAlignment) : Row(childAlignment);
    Align across = horizontal_ ? Row(childAlignment) : Column(childAlignment);
    // Negative when the children don't fit: Middle then overflows equally at both ends and End
    // overflows at the start. With 200 available and 130 used, Middle starts at 35 and End at 70.
    float free = (horizontal_ ? inner.width : inner.height) - content;
    float start = along == Align::Start ? 0 : (along == Align::Middle ? free * 0.5f : free);
    for (Transform* ch : transform().children()) {
        const GameObject& g = ch->gameObject();
        if (!g.shown()) continue;
        Rect r = ui_detail::PlaceOwn(own, g);
        if (&g == &child) {
            if (horizontal_) {
                r.x = inner.x + start + cursor;
                r.y = across == Align::Start ? inner.yMax() - r.height
                      : across == Align::Middle ? inner.y + (inner.height - r.height) * 0.5f
                                                : inner.y;
            } else {
                // y grows upwards, so a column is filled down from the top: with the top at 300,
                // start 0 and spacing 10, heights 40 and 30 land at y 260 and 220.
                r.y = inner.yMax() - start - cursor - r.height;
                r.x = across == Align::Start ? inner.x
                      : across == Align::Middle ? inner.x + (inner.width - r.width) * 0.5f
                                                : inner.xMax() - r.width;
            }
            return r;
        }
        cursor += (horizontal_ ? r.width : r.height) + spacing;
    }
    // Reached when child isn't among the shown children; it then keeps its own placement.
    return ui_detail::PlaceOwn(own, child);
}

REGISTER_COMPONENT(HorizontalLayoutGroup, spacing, padding, childAlignment);
REGISTER_COMPONENT(VerticalLayoutGroup, spacing, padding, childAlignment);

}  // namespace gw
