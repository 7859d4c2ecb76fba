// The 3D pass's lighting on real GL (SDL's off-screen driver): sun shadows, material textures, the time of
// day and headlights, read back from captures of small scenes built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/sky/sky_manager.h"
#include "support/captured_image.h"
#include "support/game_process.h"
#include "support/gl_contexts.h"
#include "support/test_world.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::ReadPng;

constexpr int kW = 320, kH = 240;

// Mean brightness (0..255) of a square of pixels around (x, y), y from the top.
double Mean(const DecodedImage& img, int x, int y, int half = 4) {
    double sum = 0;
    int n = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            test::Pixel p =
                At(img, std::clamp(x + dx, 0, img.width - 1), std::clamp(y + dy, 0, img.height - 1));
            sum += (p.r + p.g + p.b) / 3.0;
            ++n;
        }
    return sum / n;
}

double Spread(const DecodedImage& img, int x, int y, int half) {
    double mean = Mean(img, x, y, half), var = 0;
    int n = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            test::Pixel p = At(img, x + dx, y + dy);
            double v = (p.r + p.g + p.b) / 3.0 - mean;
            var += v * v;
            ++n;
        }
    return std::sqrt(var / n);
}

double FrameMean(const DecodedImage& img) {
    double sum = 0;
    for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        sum += (img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2]) / 3.0;
    return sum / (static_cast<double>(img.rgba.size()) / 4);
}

// Builds each scene in a forked child with the off-screen renderer and captures it; screen points the
// parent needs go to points.txt as "name x y" (y from the top).
void LightingScenes(const fs::path& dir, bool gles) {
    const RunConfig config = test::OffscreenConfig(dir, kW, kH, gles);
    test::TestWorld world;
    log::SetConsole(false);
    RenderSystem renderer(config);
    if (renderer.mode() != RenderSystem::Mode::Offscreen) _exit(3);
    world.engine().AddSystem(&renderer);
    std::ofstream points(dir / "points.txt");
    auto point = [&](const char* name, Camera& cam, Vec3 at) {
        test::WriteScreenPoint(points, name, cam, at, kH);
    };
    auto capture = [&](const char* file) {
        world.Step();
        ScreenCapture::CaptureScreenshot(file);
        world.Step();
    };
    // The same moment at both quality levels, as <name>_low.png and <name>_high.png; high is left on.
    auto captureBoth = [&](const std::string& name) {
        for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
            RenderSettings::Quality() = q;
            capture((name + (q == RenderQuality::Low ? "_low.png" : "_high.png")).c_str());
        }
    };

    // A pole on a plain ground, the sun low in the west: its shadow falls east of it.
    auto& cam = world.Add<Camera>("Camera");
    cam.transform().SetPosition({0, 20, 0});
    cam.transform().SetLocalEulerAngles({90, 0, 0});
    auto& sun = world.Add<Light>("Sun");
    sun.transform().SetRotation(Quat::LookRotation(Vec3{1, -1, 0}.normalized()));
    auto& ground = world.Add<MeshRenderer>("Ground");
    ground.mesh = MeshKind::Plane;
    ground.color = {0.6f, 0.6f, 0.6f, 1};
    ground.transform().SetLocalScale({60, 1, 60});
    auto& pole = world.Add<MeshRenderer>("Pole");
    pole.transform().SetPosition({0, 2, 0});
    pole.transform().SetLocalScale({1, 4, 1});
    captureBoth("shadow");
    point("east", cam, {2.5f, 0, 0});
    point("west", cam, {-2.5f, 0, 0});
    point("centre", cam, {0, 0, 0});
    pole.gameObject().Hide();

    // Two blocks whose shadows overlap: where both fall the ground is no darker than under one.
    auto& a = world.Add<MeshRenderer>("BlockA");
    a.transform().SetPosition({0, 2, -0.5f});
    a.transform().SetLocalScale({2, 4, 3});
    auto& b = world.Add<MeshRenderer>("BlockB");
    b.transform().SetPosition({0, 2, 0.5f});
    b.transform().SetLocalScale({2, 4, 3});
    captureBoth("overlap");
    point("both", cam, {3, 0, 0});
    point("onlyA", cam, {3, 0, -1.5f});
    point("onlyB", cam, {3, 0, 1.5f});
    a.gameObject().Hide();
    b.gameObject().Hide();

    // A dark slab turned on the ground: its slanted edges are stairs at low quality, smoothed at high.
    auto& slab = world.Add<MeshRenderer>("Slab");
    slab.color = {0.05f, 0.05f, 0.05f, 1};
    slab.castShadows = false;
    slab.transform().SetPosition({0, 0.1f, 0});
    slab.transform().SetLocalScale({8, 0.2f, 4});
    slab.transform().SetLocalEulerAngles({0, 25, 0});
    captureBoth("edge");
    point("open", cam, {0, 0, 7});
    slab.gameObject().Hide();

    // The same ground with a material: the texture's detail shows.
    ground.material = "gravel";
    ground.tiling = 2;
    capture("textured.png");
    ground.material = "";

    // Noon and midnight under the sky's time of day, seen from the side so the sky is in view.
    cam.transform().SetPosition({0, 2, -10});
    cam.transform().SetLocalEulerAngles({5, 0, 0});
    sun.gameObject().Hide();
    auto& sky = world.Add<SkyManager>("Sky");
    sky.timeOfDay = 12;
    capture("noon.png");
    sky.timeOfDay = 23.5f;
    capture("midnight.png");

    // At midnight a headlamp a metre up lights the road in front of it.
    auto& lamp = world.Add<SpotLight>("Lamp");
    lamp.transform().SetPosition({0, 1, -6});
    capture("lamp_on.png");
    point("road", cam, {0, 0, 0});
    lamp.gameObject().Hide();
    capture("lamp_off.png");

    // A street lamp's bulb five metres up lights the ground all round under it, and nothing far away.
    auto& bulb = world.Add<PointLight>("StreetLamp");
    bulb.transform().SetPosition({3, 5, 2});
    capture("street_lamp.png");
    point("underLamp", cam, {3, 0, 2});
    point("besideLamp", cam, {0, 0, 2});
    point("farFromLamp", cam, {-12, 0, 20});
    bulb.gameObject().Hide();

    // A road lined with lamps, far more than a pixel walks at once, and a headlamp among them: every lamp
    // lights the ground under it, those in the crowded middle too, and the ground beyond their reach stays
    // dark.
    for (int i = 0; i < 16; ++i) {
        auto& streetLamp = world.Add<PointLight>("RoadLamp");
        streetLamp.range = 10;
        streetLamp.transform().SetPosition({i % 2 == 0 ? 4.0f : -4.0f, 5, -2.0f + 2.0f * static_cast<float>(i)});
    }
    lamp.gameObject().Show();
    capture("road_lamps.png");
    point("lampNear", cam, {4, 0, -2});
    point("lampMiddle", cam, {-4, 0, 12});
    point("lampFar", cam, {-4, 0, 28});
    point("beyondLamps", cam, {-20, 0, 10});
    RenderSettings::Quality() = RenderQuality::High;
    world.engine().RemoveSystem(&renderer);
    if (world.log().ContainsPart("GL error")) _exit(4);
}

class Lighting : public test::OnEachGlContext {};
GW_ON_EACH_GL_CONTEXT(Lighting);

TEST_P(Lighting, ShadowsTexturesTimeOfDayAndHeadlights) {
    fs::path dir = test::FreshDir(std::string("lighting_") + (gles() ? "gles" : "gl"));
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(test::RunInChild([&] { LightingScenes(dir, gles()); }), 0)
        << "3: no off-screen context; 4: a GL call failed";
    const test::ScreenPoints p = test::ReadScreenPoints(dir / "points.txt");
    const fs::path shots = dir / "screenshots";

    for (const char* file : {"shadow_low.png", "shadow_high.png"}) {
        SCOPED_TRACE(file);
        DecodedImage img = ReadPng(shots / file);
        ASSERT_EQ(img.width, kW);
        auto [ex, ey] = p.at("east");
        auto [wx, wy] = p.at("west");
        // East of the pole lies in its shadow, west of it is in the sun.
        EXPECT_LT(Mean(img, ex, ey), Mean(img, wx, wy) * 0.75);
    }

    for (const char* file : {"overlap_low.png", "overlap_high.png"}) {
        SCOPED_TRACE(file);
        DecodedImage img = ReadPng(shots / file);
        auto [bx, by] = p.at("both");
        auto [ax, ay] = p.at("onlyA");
        auto [cx, cy] = p.at("onlyB");
        auto [wx, wy] = p.at("west");
        const double both = Mean(img, bx, by, 2), onlyA = Mean(img, ax, ay, 2), onlyB = Mean(img, cx, cy, 2);
        EXPECT_LT(onlyA, Mean(img, wx, wy) * 0.75);
        EXPECT_NEAR(both, onlyA, 3);
        EXPECT_NEAR(both, onlyB, 3);
    }

    {
        // Pixels well between the slab's and the ground's brightness lie only along its edges, and only
        // where the edges are smoothed; the slab covers the same area either way.
        auto count = [](const DecodedImage& img) {
            int dark = 0, between = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    test::Pixel px = At(img, x, y);
                    const double v = (px.r + px.g + px.b) / 3.0;
                    dark += v < 60 ? 1 : 0;
                    between += v > 40 && v < 100 ? 1 : 0;
                }
            return std::pair{dark, between};
        };
        DecodedImage low = ReadPng(shots / "edge_low.png"), high = ReadPng(shots / "edge_high.png");
        auto [lowDark, lowBetween] = count(low);
        auto [highDark, highBetween] = count(high);
        EXPECT_GT(lowDark, 1000);
        EXPECT_NEAR(highDark, lowDark, lowDark * 0.05) << "the anti-aliased frame is where the plain one is";
        EXPECT_GT(highBetween, lowBetween + 100) << "high quality softens the slanted edges";
        auto [ox, oy] = p.at("open");
        EXPECT_GT(Mean(low, ox, oy), 110) << "the ground around the slab is lit";
    }

    DecodedImage plain = ReadPng(shots / "shadow_high.png");
    DecodedImage textured = ReadPng(shots / "textured.png");
    auto [wx, wy] = p.at("west");
    EXPECT_LT(Spread(plain, wx, wy, 10), 2.0);
    EXPECT_GT(Spread(textured, wx, wy, 10), 6.0) << "the gravel texture is sampled";

    DecodedImage noon = ReadPng(shots / "noon.png");
    DecodedImage midnight = ReadPng(shots / "midnight.png");
    EXPECT_LT(FrameMean(midnight), FrameMean(noon) * 0.3);
    // The sky is a gradient: lighter at the horizon than overhead by day.
    EXPECT_GT(Mean(noon, kW / 2, kH / 2 - 30), Mean(noon, kW / 2, 2));

    DecodedImage on = ReadPng(shots / "lamp_on.png");
    DecodedImage off = ReadPng(shots / "lamp_off.png");
    auto [rx, ry] = p.at("road");
    EXPECT_GT(Mean(on, rx, ry), Mean(off, rx, ry) + 25) << "the headlamp lights the road ahead";

    DecodedImage street = ReadPng(shots / "street_lamp.png");
    for (const char* at : {"underLamp", "besideLamp"}) {
        auto [x, y] = p.at(at);
        EXPECT_GT(Mean(street, x, y), Mean(off, x, y) + 25) << at << ": the street lamp lights the ground";
    }
    auto [fx, fy] = p.at("farFromLamp");
    EXPECT_NEAR(Mean(street, fx, fy), Mean(off, fx, fy), 2) << "out of the lamp's range";

    DecodedImage road = ReadPng(shots / "road_lamps.png");
    for (const char* at : {"lampNear", "lampMiddle", "lampFar"}) {
        auto [x, y] = p.at(at);
        EXPECT_GT(Mean(road, x, y), Mean(off, x, y) + 25) << at << ": every lamp of the row lights the road";
    }
    auto [bx, by] = p.at("beyondLamps");
    EXPECT_NEAR(Mean(road, bx, by), Mean(off, bx, by), 2) << "beyond the lamps' reach";
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace gw
