/*
 * Resizes the viewport once, on creation, to a whole odd number of cells, then moves the lead-in
 * object along with the row every frame. Both steps use the spacing of the row's layout group, or
 * 0 without one.
 */
#include "shell/reward_ladder_fit.h"

#include "platform/core/reflect.h"
#include "platform/ui/layout_group.h"

namespace gw {

float RewardLadderFit::FittedWidth(float available, float cell, float spacing, int maxCells) {
    const float pitch = cell + spacing;
    if (pitch <= 0) return available;
    // An even limit drops to the odd number below. With a pitch of 160 and a limit of 5, 900 gives
    // 800, while 700 gives 480. One cell is kept even when it does not fit.
    int n = maxCells % 2 == 0 ? maxCells - 1 : maxCells;
    while (n > 1 && static_cast<float>(n) * pitch > available) n -= 2;
    return static_cast<float>(n) * pitch;
}

float RewardLadderFit::Spacing() const {
    const auto* layout = Row ? Row->GetComponent<HorizontalLayoutGroup>() : nullptr;
    return layout ? layout->spacing : 0.0f;
}

void RewardLadderFit::OnCreate() {
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect || !Cell) return;
    const float available = rect->width();
    const float width = FittedWidth(available, Cell->width(), Spacing(), MaxCells);
    rect->sizeDelta.x += width - available;
}

void RewardLadderFit::OnFrame() {
    if (!LeadIn || !Row) return;
    const auto* rowRect = Row->GetComponent<RectTransform>();
    const float rowLeft = Row->transform().localPosition().x + (rowRect ? rowRect->anchoredPosition.x : 0.0f);
    const Vec3 at = LeadIn->transform().localPosition();
    LeadIn->transform().SetLocalPosition({rowLeft - Spacing(), at.y, at.z});
}

REGISTER_COMPONENT(RewardLadderFit, Row, Cell, LeadIn, MaxCells);

}  // namespace gw
