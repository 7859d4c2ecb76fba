/*
 * Moves a band of light across a graphic over time and tells how much light it adds at a point.
 * OnFrame turns elapsed time into a location from 0 to 1 and alternates sweep and rest; Intensity
 * reads that location and gives 0 outside a sweep. Without loop, the end of a sweep clears play.
 */
#include "platform/uifx/shine_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace gw {

void ShineEffect::Play() {
    play = true;
    resting_ = false;
    elapsed_ = 0;
    location_ = 0;
}

void ShineEffect::Stop() {
    play = false;
    resting_ = false;
    elapsed_ = 0;
    location_ = 0;
}

void ShineEffect::OnFrame() {
    if (!play) return;
    // Unscaled, so the shine keeps moving under dialogues that slow the game down.
    elapsed_ += Time::unscaledDeltaTime();
    if (!resting_) {
        // The floor keeps a zero duration from dividing by zero.
        const double d = std::max(duration, 1e-3f);
        if (elapsed_ < d) {
            location_ = static_cast<float>(elapsed_ / d);
            return;
        }
        location_ = 1;
        if (!loop) {
            play = false;
            return;
        }
        // Time past the end carries over: with a duration of 1 and no rest, 1.02 seconds puts the
        // next sweep at 0.02.
        elapsed_ -= d;
        resting_ = loopDelay > 0;
        if (!resting_) location_ = static_cast<float>(elapsed_ / d);
        return;
    }
    if (elapsed_ >= loopDelay) {
        elapsed_ -= loopDelay;
        resting_ = false;
        location_ = 0;
    }
}

float ShineEffect::Intensity(Vec2 uv) const {
    if (!sweeping()) return 0;
    // Position of the point along the sweep direction, mapped so the band crosses the whole graphic.
    const float rad = rotation * 3.14159265f / 180.0f;
    const float dx = std::cos(rad), dy = std::sin(rad);
    // The graphic's reach along the sweep; dividing by it puts the extreme corners at 0 and 1 for
    // any angle.
    const float extent = std::abs(dx) + std::abs(dy);
    const float along = ((uv.x - 0.5f) * dx + (uv.y - 0.5f) * dy) / extent + 0.5f;
    const float half = std::max(width, 1e-4f) * 0.5f;
    // Starts and ends half a band outside the graphic: a width of 0.25 runs from -0.125 to 1.125.
    const float centre = -half + location_ * (1 + 2 * half);
    const float dist = std::abs(along - centre);
    if (dist >= half) return 0;
    const float soft = std::clamp(softness, 0.0f, 1.0f) * half;
    const float edge = soft > 0 ? std::clamp((half - dist) / soft, 0.0f, 1.0f) : 1.0f;
    return std::clamp(brightness, 0.0f, 1.0f) * edge;
}

REGISTER_COMPONENT(ShineEffect, width, rotation, softness, brightness, gloss, play, loop, duration, loopDelay);
REGISTER_METHODS(ShineEffect, Play, Stop);

}  // namespace gw
