// Paints the shine band over its widget: thin vertical slices whose corners take the band's intensity, so
// ImGui's colour interpolation gives a smooth band at any angle for the cost of a few dozen quads.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <typeindex>

#include "platform/ui/image.h"
#include "platform/ui/ui_draw.h"
#include "platform/uifx/shine_effect.h"

namespace gw {
namespace {

constexpr int kSlices = 32;

ImU32 Light(float intensity, float alpha) {
    int a = static_cast<int>(std::lround(std::clamp(intensity * alpha, 0.0f, 1.0f) * 255.0f));
    return IM_COL32(255, 255, 255, a);
}

void PaintShine(const Behaviour& effect, const UiPaint& p) {
    const auto& shine = static_cast<const ShineEffect&>(effect);
    if (!shine.sweeping() || p.rect.width <= 0 || p.rect.height <= 0 || p.alpha <= 0) return;
    // A band painted over a label's box would light the panel around the letters: images only.
    if (!effect.gameObject().GetComponent<Image>()) return;
    const float a = p.alpha * shine.brightness;
    const float top = p.screenHeight - p.rect.yMax();
    const float bottom = p.screenHeight - p.rect.y;
    for (int i = 0; i < kSlices; ++i) {
        float u0 = static_cast<float>(i) / kSlices, u1 = static_cast<float>(i + 1) / kSlices;
        float x0 = p.rect.x + p.rect.width * u0, x1 = p.rect.x + p.rect.width * u1;
        ImU32 tl = Light(shine.Intensity({u0, 1}), a), tr = Light(shine.Intensity({u1, 1}), a);
        ImU32 bl = Light(shine.Intensity({u0, 0}), a), br = Light(shine.Intensity({u1, 0}), a);
        if (((tl | tr | bl | br) & IM_COL32_A_MASK) == 0) continue;
        p.drawList->AddRectFilledMultiColor({x0, top}, {x1, bottom}, tl, tr, br, bl);
    }
}

const bool kRegistered = [] {
    RegisterUiPainter(std::type_index(typeid(ShineEffect)), &PaintShine);
    return true;
}();

}  // namespace
}  // namespace gw
