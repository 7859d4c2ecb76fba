#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/mask.h"
#include "platform/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace gw {
namespace {

// A 300-tall viewport (y 210..510) over a product list of ten 100-tall rows laid out from the top.
struct ScrollTest : test::UiFixture {
    GameObject& canvas = MakeCanvas();
    GameObject& view = MakeRect("Products", canvas, {640, 360}, {400, 300});
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    GameObject& content = world.Create("Content", &view.transform());
    Button* first = nullptr;
    int firstClicks = 0;

    ScrollTest() {
        view.AddComponent<Mask>();
        RectTransform& rt = content.AddComponent<RectTransform>();
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        rt.sizeDelta = {0, 100};  // shorter than its rows: the layout says how long the list is
        content.AddComponent<VerticalLayoutGroup>();
        for (int i = 0; i < 10; ++i) MakeRect(("Row" + std::to_string(i)).c_str(), content, {0, 0}, {400, 100});
        first = &content.transform().GetChild(0)->gameObject().AddComponent<Button>();
        first->onClick.AddListener([this] { ++firstClicks; });
        scroll.content = &rt;
    }
    float RowTop(int i) { return ScreenRectOf(content.transform().GetChild(i)->gameObject()).yMax(); }
};

TEST_F(ScrollTest, DragAndWheelScrollWithinTheEnds) {
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(RowTop(0), 510);
    // Dragging up by 150 pixels shows later rows; the press does not click the row it started on.
    Frame({InputEvent::PointerDown(0, {640, 460})});
    Frame({InputEvent::PointerMove(0, {640, 560})});
    Frame({InputEvent::PointerMove(0, {640, 610})});
    Frame({InputEvent::PointerUp(0, {640, 610})});
    EXPECT_EQ(firstClicks, 0);
    EXPECT_NEAR(RowTop(0), 660, 1e-3);  // the whole movement, including what started the drag
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1 - 150.0f / 700.0f, 1e-4);
    // Far past the end: stops with the last row at the viewport's bottom.
    scroll.ScrollBy({0, 5000});
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
    EXPECT_NEAR(ScreenRectOf(content.transform().GetChild(9)->gameObject()).y, 210, 1e-3);
    // The wheel scrolls back towards the top, and never beyond it.
    Frame({InputEvent::PointerMove(kMousePointer, {640, 360}), InputEvent::Wheel(2)});
    EXPECT_NEAR(RowTop(0), 510 + 700 - 80, 1e-3);
    Frame({InputEvent::Wheel(100)});
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(RowTop(0), 510);
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(RowTop(0), 510 + 350, 1e-3);
}

TEST_F(ScrollTest, RowsOutsideTheViewportTakeNoPresses) {
    Tap({640, 480});
    EXPECT_EQ(firstClicks, 1);
    scroll.ScrollBy({0, 300});  // the first row is now above the viewport, under the mask
    auto hits = EventSystem::Current().RaycastAll({640, 560 + 150});
    EXPECT_TRUE(hits.empty());
    Tap({640, 780});
    EXPECT_EQ(firstClicks, 1);
}

}  // namespace
}  // namespace gw
