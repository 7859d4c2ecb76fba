/*
 * Holds settings and quality in separate function-local statics, built on first use, so Reset's
 * assignment touches only the first.
 */
#include "platform/render/render_settings.h"

namespace gw {

RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    return settings;
}

void RenderSettings::Reset() { Current() = RenderSettings{}; }

RenderQuality& RenderSettings::Quality() {
    static RenderQuality quality = RenderQuality::High;
    return quality;
}

}  // namespace gw
