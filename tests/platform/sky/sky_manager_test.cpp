#include "platform/sky/sky_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "platform/core/run_config.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/sky/after_dark.h"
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

// --time-of-day: every sky of a freshly loaded scene, shown or not, starts at the run's hour; without the
// option the scene's own hour stands.
TEST(SkyManager, RunHourSetsEverySkyAtSceneLoad) {
    RenderSettings::Reset();
    auto startHour = [](std::optional<float> hour) {
        RunConfig config;
        config.timeOfDay = hour;
        for (auto& r : SystemRegistry::All())
            if (r.name == "SkyStartHour") return r.factory(config);
        ADD_FAILURE() << "SkyStartHour is not registered";
        return std::unique_ptr<EngineSystem>();
    };
    EXPECT_EQ(startHour(std::nullopt), nullptr);
    auto system = startHour(21);
    ASSERT_NE(system, nullptr);

    test::TestWorld world;
    auto& shown = world.Add<SkyManager>("Sky");
    auto& hidden = world.Add<SkyManager>("SpareSky");
    hidden.gameObject().SetShown(false);
    shown.timeOfDay = hidden.timeOfDay = 9.5f;
    system->OnSceneLoaded(world.scene());
    EXPECT_FLOAT_EQ(shown.timeOfDay, 21);
    EXPECT_FLOAT_EQ(hidden.timeOfDay, 21);
    // Applied at once: the first frame already has the night sky.
    EXPECT_FLOAT_EQ(RenderSettings::Current().ambient.r, shown.nightAmbient.r);
    RenderSettings::Reset();
}

// Lamps come on when the sky's daylight falls below theirs and go off when it rises, whichever sky of the
// scene moves the clock, from their first frame on; a lamp enabled at night starts lit, and one disabled
// is left as it was.
TEST(ShownAfterDark, FollowsTheSkyWhenItsDaylightChanges) {
    test::TestWorld world;
    auto& sky = world.Add<SkyManager>("Sky");
    sky.timeOfDay = 12;
    auto lamp = [&](const char* name, float below) -> std::pair<ShownAfterDark*, GameObject*> {
        GameObject& post = world.Create(name);
        GameObject& bulb = world.Create("Bulb", &post.transform());
        auto& after = post.AddComponent<ShownAfterDark>();
        after.objects = {&bulb};
        after.daylight = below;
        return {&after, &bulb};
    };
    auto [early, earlyBulb] = lamp("Early", 0.6f);
    auto [late, lateBulb] = lamp("Late", 0.2f);
    world.Step();
    EXPECT_FALSE(earlyBulb->shown());
    EXPECT_FALSE(lateBulb->shown());
    sky.timeOfDay = 18.2f;  // dusk: below 0.6, above 0.2
    world.Step();
    ASSERT_LT(sky.daylight(), 0.6f);
    ASSERT_GT(sky.daylight(), 0.2f);
    EXPECT_TRUE(earlyBulb->shown());
    EXPECT_FALSE(lateBulb->shown());
    late->SetEnabled(false);
    sky.timeOfDay = 23;
    world.Step();
    EXPECT_TRUE(earlyBulb->shown());
    EXPECT_FALSE(lateBulb->shown()) << "disabled: left as it was";
    late->SetEnabled(true);
    EXPECT_TRUE(lateBulb->shown()) << "enabled at night: lit at once";
    auto [third, thirdBulb] = lamp("Third", 0.35f);
    world.Step();
    EXPECT_TRUE(thirdBulb->shown());
    sky.timeOfDay = 12;
    world.Step();
    EXPECT_FALSE(earlyBulb->shown());
    EXPECT_FALSE(lateBulb->shown());
    EXPECT_FALSE(thirdBulb->shown());
    world.scene().DestroyNow(&late->gameObject());
    world.Step();
    sky.timeOfDay = 23;
    world.Step();
    EXPECT_TRUE(earlyBulb->shown());
    (void)third;
}

}  // namespace
}  // namespace gw
