// Which lights each part of the ground lists: the grid the lit pass walks per pixel.
#include "platform/render/light_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "support/test_world.h"

namespace gw {
namespace {

LightInstance Lamp(Vec3 at, float range, float strength = 1) {
    LightInstance l;
    l.position = at;
    l.direction = Vec3::Forward();
    l.color = {strength, strength, strength};
    l.range = range;
    return l;
}

// The light numbers (from 0) listed where (x, z) lies; empty outside the grid.
std::vector<int> Listed(const LightGrid& grid, float x, float z) {
    std::vector<int> out;
    if (const std::uint8_t* cell = grid.At(x, z))
        for (int k = 0; k < kLightsPerCell && cell[k] != 0; ++k) out.push_back(cell[k] - 1);
    return out;
}

TEST(LightGrid, EachCellListsTheLightsThatReachItStrongestFirst) {
    // Looking along +z from the origin: a lamp ahead, a weaker one overlapping it, one far to the side.
    const std::vector<LightInstance> lights = {Lamp({0, 5, 20}, 10), Lamp({6, 5, 20}, 10, 0.5f),
                                               Lamp({60, 5, 20}, 10)};
    LightGrid grid;
    grid.Build(lights, {0, 2, 0}, {0, 0, 1});
    EXPECT_EQ(grid.placed, 3);
    EXPECT_EQ(Listed(grid, 0, 20), (std::vector<int>{0, 1}));   // under the first lamp
    EXPECT_EQ(Listed(grid, 7, 20), (std::vector<int>{1, 0}));   // under the second, nearer its centre
    EXPECT_EQ(Listed(grid, -9, 20), (std::vector<int>{0}));     // the first's edge; the second's out of reach
    EXPECT_EQ(Listed(grid, 0, 34), (std::vector<int>{}));       // beyond every range
    EXPECT_EQ(Listed(grid, 60, 20), (std::vector<int>{2}));
    // The grid lies mostly ahead of the camera: 192 m ahead is still in it, 100 m behind is not.
    EXPECT_NE(grid.At(0, 190), nullptr);
    EXPECT_EQ(grid.At(0, -100), nullptr);
}

TEST(LightGrid, ACrowdedCellKeepsItsStrongestLightsAndBadOnesAreLeftOut) {
    std::vector<LightInstance> lights;
    for (int i = 0; i < 12; ++i) lights.push_back(Lamp({0, 4, 10}, 8, 1.0f + static_cast<float>(i)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lights.push_back(Lamp({nan, 4, 10}, 8));
    lights.push_back(Lamp({0, 4, 10}, 0));
    lights.push_back(Lamp({0, 4, 10}, 8, 0));
    lights.push_back(Lamp({5000, 4, 10}, 8));  // outside the grid
    LightGrid grid;
    grid.Build(lights, {0, 2, 0}, {0, 0, 1});
    EXPECT_EQ(grid.placed, 12);
    EXPECT_EQ(Listed(grid, 0, 10), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4}));
}

TEST(LightGrid, AFrameKeepsTheLightsNearestTheEye) {
    std::vector<LightInstance> lights;
    for (int i = 0; i < 400; ++i) lights.push_back(Lamp({0, 5, static_cast<float>(400 - i)}, 10));
    KeepNearestLights(lights, {0, 0, 0});
    ASSERT_EQ(static_cast<int>(lights.size()), kMaxLights);
    for (const LightInstance& l : lights) EXPECT_LE(l.position.z, static_cast<float>(kMaxLights)) << l.position.z;
}

TEST(LightGrid, SpotAndPointLightsOfTheSceneAreCollectedWithoutALimit) {
    test::TestWorld world;
    for (int i = 0; i < 20; ++i) {
        auto& lamp = world.Add<PointLight>("Lamp");
        lamp.transform().SetPosition({0, 6, static_cast<float>(i) * 10});
    }
    auto& head = world.Add<SpotLight>("Headlamp");
    head.transform().SetPosition({1, 1, 0});
    auto& off = world.Add<PointLight>("Off");
    off.SetEnabled(false);
    auto& dark = world.Add<PointLight>("Dark");
    dark.intensity = 0;
    // From a bad file: values that are not numbers or endless leave the light out, an endless range is cut.
    auto& broken = world.Add<PointLight>("Broken");
    broken.intensity = std::numeric_limits<float>::infinity();
    auto& lost = world.Add<SpotLight>("Lost");
    lost.angle = std::numeric_limits<float>::quiet_NaN();
    auto& far = world.Add<PointLight>("Far");
    far.range = std::numeric_limits<float>::infinity();
    far.transform().SetPosition({0, 6, 190});
    world.Step();
    DrawList3D list;
    CollectMeshes(world.scene(), list);
    ASSERT_EQ(list.lights.size(), 22u);
    EXPECT_FLOAT_EQ(list.lights.back().range, 200);
    list.lights.pop_back();
    const LightInstance& spot = list.lights.front();
    EXPECT_LT(spot.cosOuter, spot.cosInner);
    EXPECT_GT(spot.cosOuter, 0);  // a cone
    const LightInstance& bulb = list.lights.back();
    EXPECT_LT(bulb.cosOuter, -1);  // open all round
    EXPECT_FLOAT_EQ(bulb.range, PointLight{}.range);
    EXPECT_FLOAT_EQ(bulb.position.z, 190);
}

}  // namespace
}  // namespace gw
