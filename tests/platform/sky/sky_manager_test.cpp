#include "platform/sky/sky_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "support/test_world.h"

namespace gw {
namespace {

TEST(SkyManager, TimeOfDayDrivesSkyAmbientAndSun) {
    RenderSettings::Reset();
    test::TestWorld world;
    auto& sky = world.Add<SkyManager>("Sky");
    GameObject& sunObj = world.Create("Sun");
    auto& light = sunObj.AddComponent<Light>();
    sky.sun = &sunObj;

    sky.timeOfDay = 12;
    world.Step();
    RenderSettings noon = RenderSettings::Current();
    EXPECT_FLOAT_EQ(sky.daylight(), 1);
    EXPECT_LT(noon.sunDirection.y, -0.9f);  // straight down at midday
    EXPECT_FLOAT_EQ(light.intensity, 1);

    sky.timeOfDay = 23;
    world.Step();
    RenderSettings night = RenderSettings::Current();
    EXPECT_FLOAT_EQ(sky.daylight(), 0);
    EXPECT_LT(night.ambient.r, noon.ambient.r);
    EXPECT_LT(night.skyColor->b, noon.skyColor->b);
    EXPECT_LT(light.intensity, 0.2f);

    // The game never wraps its clock: 36 h is noon of the next day.
    sky.timeOfDay = 36;
    world.Step();
    EXPECT_FLOAT_EQ(sky.hour(), 12);
    EXPECT_EQ(RenderSettings::Current().skyColor, noon.skyColor);

    sky.timeOfDay = 6;  // dawn is half light and tinted
    world.Step();
    EXPECT_GT(sky.daylight(), 0.2f);
    EXPECT_LT(sky.daylight(), 0.8f);

    sky.timeOfDay = std::numeric_limits<float>::quiet_NaN();
    world.Step();
    EXPECT_FLOAT_EQ(sky.hour(), 12);
    EXPECT_FALSE(std::isnan(RenderSettings::Current().ambient.r));
    RenderSettings::Reset();
}

}  // namespace
}  // namespace gw
