#pragma once
// Time of day for the scene's sky. The game writes timeOfDay (hours; values past 24 wrap to the next day)
// and the sky colour, ambient light and sun follow it at the end of every frame.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

class Light;

class SkyManager : public Behaviour {
public:
    float timeOfDay = 10;  // hours
    float sunriseHour = 6;
    float sunsetHour = 18;
    float sunYaw = 30;  // compass direction of the sun's path, degrees
    Color daySky{0.49f, 0.69f, 0.89f, 1};
    Color duskSky{0.93f, 0.55f, 0.35f, 1};
    Color nightSky{0.03f, 0.05f, 0.12f, 1};
    Color dayAmbient{0.42f, 0.44f, 0.48f, 1};
    Color nightAmbient{0.08f, 0.09f, 0.14f, 1};
    Color sunColor{1, 0.96f, 0.9f, 1};
    Color duskSunColor{1, 0.6f, 0.35f, 1};
    float moonIntensity = 0.12f;
    bool fog = false;
    float fogStart = 150;  // metres
    float fogEnd = 600;
    // The haze at the horizon by day; the sky fades from it to the sky colour overhead (and fog takes it).
    Color dayHorizon{0.80f, 0.87f, 0.93f, 1};
    Link<GameObject> sun;  // a Light to turn with the sun; without one the render settings' sun is used

    // 0 at night, 1 in full day, in between around sunrise and sunset.
    float daylight() const;
    // The hour in [0, 24).
    float hour() const;
    // Applies the current time at once (the engine does it after every frame).
    void Apply();

    void OnEnable() override { Apply(); }
    void OnAfterFrame() override { Apply(); }
    void OnDisable() override;

private:
    float toldDaylight_ = -1;  // the daylight the scene's after-dark objects were last told of
};

}  // namespace gw
