/*
 * Works out how many screen pixels one canvas unit covers. UiScreen supplies the size, ScaleFor
 * turns it into a factor and canvasRect divides by that factor. Nothing is cached, so a new screen
 * size takes effect at the next call.
 */
#include "platform/ui/canvas.h"

#include <cmath>
#include <optional>

#include "platform/core/reflect.h"
#include "platform/core/run_config.h"

namespace gw {
namespace {
std::optional<Vec2>& ScreenOverride() {
    // Built on first use, so it is ready even for calls made during static initialization.
    static std::optional<Vec2> size;
    return size;
}
}  // namespace

Vec2 UiScreen::size() {
    if (ScreenOverride()) return *ScreenOverride();
    const RunConfig& c = RunConfig::Current();
    return {static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight)};
}
void UiScreen::SetSize(Vec2 pixels) {
    ScreenOverride() = pixels;
}
void UiScreen::Reset() {
    ScreenOverride().reset();
}

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match, bool shorterSide) {
    // A zero or broken size in the data must not turn the whole UI into NaNs.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
    if (shorterSide) return std::min(screen.x, screen.y) / std::min(reference.x, reference.y);
    float m = std::isfinite(match) ? Clamp01(match) : 0.0f;
    float logW = std::log2(screen.x / reference.x);
    float logH = std::log2(screen.y / reference.y);
    // Blending logarithms treats doubling and halving alike: ratios 2 and 0.5 at m 0.5 give logs 1
    // and -1, hence scale 1, where a plain average would give 1.25.
    return std::exp2(Lerp(logW, logH, m));
}

float Canvas::scaleFactor() const {
    return scaleFactorFor(UiScreen::size());
}

float Canvas::scaleFactorFor(Vec2 screen) const {
    return ScaleFor(screen, referenceResolution, matchWidthOrHeight, matchShorterSide);
}

Rect Canvas::canvasRect() const {
    Vec2 s = UiScreen::size();
    float f = scaleFactor();
    return {0, 0, s.x / f, s.y / f};
}

REGISTER_COMPONENT(Canvas, referenceResolution, matchWidthOrHeight, matchShorterSide, sortOrder);

}  // namespace gw
