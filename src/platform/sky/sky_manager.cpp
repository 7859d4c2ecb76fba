#include "platform/sky/sky_manager.h"

#include <cmath>
#include <memory>

#include "platform/core/reflect.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/system.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/sky/after_dark.h"

namespace gw {

namespace {
// Hours over which the sky turns from night to day around sunrise and sunset.
constexpr float kTwilight = 1.5f;
}  // namespace

float SkyManager::hour() const {
    if (!std::isfinite(timeOfDay)) return 12;
    float h = std::fmod(timeOfDay, 24.0f);
    return h < 0 ? h + 24 : h;
}

float SkyManager::daylight() const {
    float h = hour();
    float rise = Clamp01((h - (sunriseHour - kTwilight * 0.5f)) / kTwilight);
    float set = Clamp01(((sunsetHour + kTwilight * 0.5f) - h) / kTwilight);
    return std::min(rise, set);
}

void SkyManager::Apply() {
    float h = hour();
    float day = daylight();
    float span = std::max(sunsetHour - sunriseHour, 1.0f);
    // Sun elevation: 0 at sunrise and sunset, 90 at midday, below the horizon at night.
    float arc = (h - sunriseHour) / span;  // 0..1 across the day
    float elevation = std::sin(arc * kPi) * 90.0f;
    if (arc < 0 || arc > 1) elevation = -std::fabs(elevation) - 10;
    // Dusk tint peaks when the light is half way.
    float dusk = 1 - std::fabs(day * 2 - 1);

    RenderSettings& rs = RenderSettings::Current();
    Color sky = Lerp(nightSky, daySky, day);
    rs.skyColor = Lerp(sky, duskSky, dusk * 0.6f);
    rs.ambient = Lerp(nightAmbient, dayAmbient, day);
    rs.fog = fog;
    rs.fogStart = fogStart;
    rs.fogEnd = std::max(fogEnd, fogStart + 1);
    // The horizon is hazy by day, glows at dusk and stays a little lighter than the sky overhead at night.
    Color horizon = Lerp(Lerp(*rs.skyColor, Color::White(), 0.08f), dayHorizon, day);
    rs.horizonColor = Lerp(horizon, Lerp(duskSky, Color::White(), 0.15f), dusk * 0.75f);
    rs.fogColor = *rs.horizonColor;
    Quat q = Quat::Euler({std::max(elevation, 5.0f), sunYaw + arc * 180.0f, 0});
    rs.sunDirection = q * Vec3::Forward();
    rs.sunColor = Lerp(sunColor, duskSunColor, dusk);
    rs.sunIntensity = std::max(day, moonIntensity);
    if (GameObject* s = sun.get()) {
        s->transform().SetRotation(q);
        if (Light* l = s->GetComponent<Light>()) {
            l->color = rs.sunColor;
            l->intensity = rs.sunIntensity;
        }
    }
    if (day != toldDaylight_) {
        toldDaylight_ = day;
        ShownAfterDark::SkyChanged(*this);
    }
}

void SkyManager::OnDisable() {
    // The scene's after-dark objects follow another sky now, or none.
    toldDaylight_ = -1;
    ShownAfterDark::SkyChanged(*this);
}

namespace {
// --time-of-day: each scene's skies start at the run's hour, so a night run stays night from one scene to
// the next; the game's own clock advances from there.
class SkyStartHour : public EngineSystem {
public:
    explicit SkyStartHour(float hour) : hour_(hour) {}
    void OnSceneLoaded(Scene& scene) override {
        for (SkyManager* sky : scene.FindAll<SkyManager>(true)) {
            sky->timeOfDay = hour_;
            sky->Apply();
        }
    }

private:
    float hour_;
};
}  // namespace

REGISTER_SYSTEM(SkyStartHour, 310, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    if (!config.timeOfDay) return nullptr;
    return std::make_unique<SkyStartHour>(*config.timeOfDay);
});

REGISTER_COMPONENT(SkyManager, timeOfDay, sunriseHour, sunsetHour, sunYaw, daySky, duskSky, nightSky,
                   dayAmbient, nightAmbient, sunColor, duskSunColor, moonIntensity, fog, fogStart, fogEnd, dayHorizon, sun);

}  // namespace gw
