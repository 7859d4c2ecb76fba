/*
 * Checks how UI rects become screen pixels: the canvas scale, then anchors, pivot and size, then
 * local offset and scale, and the placing of children by layout groups. Rects are read straight
 * after fields are written, without stepping a frame, so a read has to reflect the latest values.
 * The last test compares the tree kept by CurrentUiTree with a new one from BuildUiTree after a
 * series of changes. Screen y runs upwards from the bottom edge.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui_tree.h"
#include "ui_fixture.h"

namespace gw {
namespace {
using UiFixture = test::UiFixture;

// The tolerance absorbs float rounding in scaled coordinates, and the text tells which case failed
// when many share one loop.
void ExpectRect(const Rect& r, Rect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-3) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3) << what;
    EXPECT_NEAR(r.width, want.width, 1e-3) << what;
    EXPECT_NEAR(r.height, want.height, 1e-3) << what;
}

// For 720x1280 the width ratio is 0.5625 and the height ratio 1.7778. Halfway between them in
// logarithms is sqrt(0.5625 * 1.7778) = 1, where a plain average would give 1.17.
TEST(CanvasScale, MatchesWidthOrHeightInLogSpace) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1280, 720}, 0.0f, 1.0f},    {{1280, 720}, 1.0f, 1.0f},
        {{720, 1280}, 0.0f, 0.5625f}, {{720, 1280}, 1.0f, 1280.0f / 720.0f},
        {{720, 1280}, 0.5f, 1.0f},    {{2560, 1440}, 0.5f, 2.0f},
        {{0, 0}, 0.5f, 1.0f},  // no screen yet: unscaled, not NaN
    };
    for (auto& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1280, 720}, c.match), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    EXPECT_EQ(Canvas::ScaleFor({1280, 720}, {0, 720}, 0.5f), 1.0f);  // a zero reference in the data
    // Shorter side to shorter side: 16:9 both ways is unscaled, wider and squarer screens keep 720 units.
    struct Short {
        Vec2 screen;
        float scale;
    } shorter[] = {
        {{1280, 720}, 1.0f}, {{720, 1280}, 1.0f}, {{2400, 1080}, 1.5f}, {{1024, 768}, 768.0f / 720.0f}};
    // The final argument makes the shorter sides decide: 2400x1080 gives 1080 / 720 = 1.5, and
    // 720x1280 gives 720 / 720 = 1.
    for (auto& c : shorter)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1280, 720}, 0.5f, true), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y << " shorter side";
}

struct RectCase {
    const char* what;
    // The size is added to the span between the anchors. Equal anchors make it the plain size,
    // while full stretch with -40 leaves 1280 - 40 = 1240.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect landscape;  // 1280x720, match 0
    Rect portrait;   // 720x1280, match 0 (scale 0.5625)
};

TEST_F(UiFixture, AnchorsPivotAndScaling) {
    // Match 0 fits the width, 720 / 1280 = 0.5625, so the portrait canvas stays 1280 units wide
    // and becomes about 2275.6 units tall.
    const float s = 0.5625f, ph = 1280.0f / s;  // portrait canvas height in canvas units
    // In the top-right case the pivot is the rect's own top-right corner, placed 10 units in from
    // the canvas corner at (1270, 710). Taking off the size of (100, 50) gives (1170, 660).
    const RectCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {540, 310, 200, 100},
         {(640 - 100) * s, (ph / 2 - 50) * s, 200 * s, 100 * s}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -20},
         {20, 10, 1240, 700},
         {20 * s, 10 * s, 1240 * s, (ph - 20) * s}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {1170, 660, 100, 50},
         {1170 * s, 1280 - 60 * s, 100 * s, 50 * s}},
        {"bottom bar",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 20},
         {0, 80},
         {0, 20, 1280, 80},
         {0, 20 * s, 720, 80 * s}},
    };
    GameObject& canvasObject = MakeCanvas();
    Canvas& canvas = *canvasObject.GetComponent<Canvas>();
    canvas.matchWidthOrHeight = 0;
    for (const RectCase& c : cases) {
        GameObject& g = world.Create(c.what, &canvasObject.transform());
        RectTransform& rt = g.AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        UiScreen::SetSize({1280, 720});
        ExpectRect(rt.screenRect(), c.landscape, std::string(c.what) + " landscape");
        // Only the screen size changes between the two reads, so the same rect has to be worked
        // out again for the new screen.
        UiScreen::SetSize({720, 1280});
        ExpectRect(rt.screenRect(), c.portrait, std::string(c.what) + " portrait");
    }
}

TEST_F(UiFixture, NestedRectsLocalOffsetAndScale) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = MakeRect("Panel", canvas, {640, 360}, {400, 200});
    GameObject& child = world.Create("Child", &panel.transform());
    RectTransform& rt = child.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {10, 20};
    rt.sizeDelta = {50, 40};
    // The panel's bottom-left corner is at (640 - 200, 360 - 100) = (440, 260), and the child sits
    // (10, 20) from it.
    ExpectRect(rt.screenRect(), {450, 280, 50, 40}, "child of panel");
    ExpectRect(rt.rect(), {10, 20, 50, 40}, "relative to the panel");
    child.transform().SetLocalPosition({5, -5, 0});  // code that slides a panel by its local position
    child.transform().SetLocalScale({2, 2, 1});      // grows about the pivot (its bottom-left)
    // The local position shifts (450, 280) by (5, -5). The doubled size then grows up and to the
    // right, because the pivot corner stays put.
    ExpectRect(rt.screenRect(), {455, 275, 100, 80}, "moved and scaled");
    // Objects without a rect behave as a default one; outside a canvas they cover the screen.
    GameObject& plain = world.Create("Plain", &panel.transform());
    // The default is 100 by 100 centred in the parent, so its corner is the panel's centre (640,
    // 360) less 50 each way.
    ExpectRect(ScreenRectOf(plain), {590, 310, 100, 100}, "default rect");
    ExpectRect(ScreenRectOf(world.Create("World")), {0, 0, 1280, 720}, "no canvas");
}

TEST_F(UiFixture, LayoutGroupsPlaceShownChildrenInOrder) {
    GameObject& canvas = MakeCanvas();
    GameObject& row = MakeRect("Row", canvas, {640, 360}, {600, 100}, false);  // x 340..940, y 310..410
    auto& h = row.AddComponent<HorizontalLayoutGroup>();
    h.spacing = 10;
    h.padding = {5, 5, 0, 0};
    h.childAlignment = TextAnchor::MiddleLeft;
    GameObject* cells[4];
    for (int i = 0; i < 4; ++i)
        cells[i] = &MakeRect(("Cell" + std::to_string(i)).c_str(), row, {0, 0}, {100, 50});
    cells[1]->Hide();
    // The row starts at 340 and the left padding adds 5. Vertically the cell is centred on 360, so
    // its bottom is 360 - 25 = 335. The next shown cell starts at 345 + 100 + 10 = 455, so a
    // hidden cell leaves neither its width nor a spacing behind.
    ExpectRect(ScreenRectOf(*cells[0]), {345, 335, 100, 50}, "first");
    ExpectRect(ScreenRectOf(*cells[2]), {455, 335, 100, 50}, "after a hidden one");
    ExpectRect(ScreenRectOf(*cells[3]), {565, 335, 100, 50}, "third shown");
    h.childAlignment = TextAnchor::UpperCenter;  // content 320 wide, centred in 590
    // Three cells and two gaps make 320, leaving (590 - 320) / 2 = 135 on each side. The upper
    // alignment puts the bottom at 410 - 50 = 360.
    ExpectRect(ScreenRectOf(*cells[0]), {340 + 5 + 135, 360, 100, 50}, "centred");

    GameObject& column = MakeRect("Column", canvas, {100, 400}, {200, 300}, false);  // y 250..550
    auto& v = column.AddComponent<VerticalLayoutGroup>();
    v.spacing = 4;
    GameObject& a = MakeRect("A", column, {0, 0}, {80, 40});
    GameObject& b = MakeRect("B", column, {0, 0}, {80, 60});
    // Children stack downwards from the column's top at 550: A's bottom is 550 - 40 = 510, and B's
    // is 510 - 4 - 60 = 446.
    ExpectRect(ScreenRectOf(a), {0, 510, 80, 40}, "top");
    ExpectRect(ScreenRectOf(b), {0, 446, 80, 60}, "below it");
    // Both heights and the one gap between them: 40 + 4 + 60.
    EXPECT_FLOAT_EQ(v.PreferredLength({0, 0, 200, 300}), 104);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {
using UiFixture = test::UiFixture;

// The kept tree follows every input of the layout, including fields written directly, and matches a
// fresh build after each change.
TEST_F(UiFixture, KeptUiTreeFollowsEveryLayoutInput) {
    GameObject& canvas = MakeCanvas();
    GameObject& row = MakeRect("Row", canvas, {640, 360}, {600, 100});
    auto& h = row.AddComponent<HorizontalLayoutGroup>();
    GameObject& cell = MakeRect("Cell", row, {0, 0}, {100, 50});
    GameObject& other = MakeRect("Other", row, {0, 0}, {100, 50});
    auto& group = cell.AddComponent<CanvasGroup>();
    auto expectFresh = [&](const char* what) {
        const std::vector<UiNode>& kept = CurrentUiTree(world.scene(), {1280, 720});
        std::vector<UiNode> fresh = BuildUiTree(world.scene(), {1280, 720});
        // A failed size check returns from this lambda only, before the loop could index past the
        // shorter tree; the test itself then goes on to the next change.
        ASSERT_EQ(kept.size(), fresh.size()) << what;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].object, fresh[i].object) << what;
            EXPECT_EQ(kept[i].rect, fresh[i].rect) << what;
            EXPECT_EQ(kept[i].alpha, fresh[i].alpha) << what;
            EXPECT_EQ(kept[i].blocksRaycasts, fresh[i].blocksRaycasts) << what;
        }
    };
    expectFresh("first");
    cell.GetComponent<RectTransform>()->sizeDelta = {120, 40};
    expectFresh("size written directly");
    other.transform().SetLocalPosition({0, 0, 0});
    cell.transform().SetLocalScale({2, 1, 1});
    expectFresh("scale");
    h.spacing = 7;
    expectFresh("layout spacing");
    group.alpha = 0.5f;
    group.blocksRaycasts = false;
    expectFresh("canvas group");
    other.Hide();
    expectFresh("hidden sibling");
    h.SetEnabled(false);
    expectFresh("layout off");
    canvas.GetComponent<Canvas>()->referenceResolution = {800, 600};
    expectFresh("canvas reference");
    // A node left behind for the destroyed cell would show up as a difference in size or object.
    world.scene().DestroyNow(&cell);
    expectFresh("destroyed");
    EXPECT_NEAR(CurrentUiTree(world.scene(), {720, 1280}).front().rect.width, 720, 1e-3);  // another screen
}

}  // namespace
}  // namespace gw
