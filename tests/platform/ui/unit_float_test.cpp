/*
 * Checks that fill amounts and alphas clamp themselves to the range 0 to 1 when assigned, added
 * to, subtracted from or parsed from text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace gw {
namespace {

TEST(UnitFloat, FillAmountAndAlphaStayWithinZeroAndOne) {
    Image image;
    image.fillAmount = 0;
    // 142 steps of 0.007 reach about 0.994; one more would be 1.001 and is clamped.
    for (int i = 0; i < 142; ++i) image.fillAmount += 0.007f;
    EXPECT_LT(image.fillAmount, 1.0f);
    image.fillAmount += 0.007f;
    EXPECT_EQ(image.fillAmount, 1.0f);  // exactly full, so "is it full" checks pass
    image.fillAmount += 0.5f;
    EXPECT_EQ(image.fillAmount, 1.0f);
    image.fillAmount = -3;
    EXPECT_EQ(image.fillAmount, 0.0f);

    CanvasGroup group;
    group.alpha = 0.4f;
    group.alpha += 1;
    EXPECT_EQ(group.alpha, 1.0f);
    group.alpha -= 2;
    EXPECT_EQ(group.alpha, 0.0f);
    // NaN compares false with both bounds, so a simple clamp can let it through.
    group.alpha = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(group.alpha, 0.0f);
}

TEST(UnitFloat, ReadsFromSceneTextClamped) {
    const TypeDesc& d = TypeOf<UnitFloat>();
    ASSERT_EQ(d.kind, FieldKind::Custom);
    UnitFloat v;
    d.fromText(&v, "0.25");
    EXPECT_EQ(v, 0.25f);
    d.fromText(&v, "2");
    EXPECT_EQ(v, 1.0f);
    // The value is still 1 from clamping "2", which is how a write by a refused parse would show.
    EXPECT_THROW(d.fromText(&v, "\"full\""), std::invalid_argument);
    EXPECT_THROW(d.fromText(&v, ""), std::invalid_argument);
    EXPECT_EQ(v, 1.0f);  // a refused value changes nothing
}

}  // namespace
}  // namespace gw
