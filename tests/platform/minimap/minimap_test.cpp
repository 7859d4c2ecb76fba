#include <gtest/gtest.h>

#include "platform/minimap/minimap_marker.h"
#include "platform/minimap/minimap_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/test_world.h"

namespace gw {
namespace {

// The world is declared first because the object references below are initialised from it. A
// 200-unit panel showing a radius of 50 gives 100 / 50 = 2 map units per world unit.
struct Map : ::testing::Test {
    test::TestWorld world;
    GameObject& canvas = world.Create("Canvas");
    GameObject& panelObj = world.Create("Map", &canvas.transform());
    MinimapPanel* panel = nullptr;
    GameObject& car = world.Create("Car");

    Map() {
        canvas.AddComponent<Canvas>();
        auto& rt = panelObj.AddComponent<RectTransform>();
        rt.sizeDelta = {200, 200};
        panel = &panelObj.AddComponent<MinimapPanel>();
        panel->worldRadius = 50;
        panel->target = &car.transform();
    }
    MinimapMarker& Marker(const std::string& name, Vec3 at, bool enabled = true) {
        GameObject& g = world.Create(name);
        g.transform().SetPosition(at);
        auto& m = g.AddComponent<MinimapMarker>();
        m.SetEnabled(enabled);
        return m;
    }
};

TEST_F(Map, EnabledMarkersAreDrawnAroundTheVehicle) {
    MinimapMarker& ahead = Marker("Waypoint", {0, 0, 25});
    MinimapMarker& bay = Marker("Bay", {10, 0, 0}, false);
    world.Step();
    ASSERT_NE(ahead.markerInstance(), nullptr);
    EXPECT_EQ(bay.markerInstance(), nullptr);
    // The same pointer is read again after the car turns, so the panel has to move the existing
    // instance and not build a new one.
    auto* rt = ahead.markerInstance()->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->anchoredPosition.x, 0, 0.01f);
    EXPECT_NEAR(rt->anchoredPosition.y, 50, 0.01f);  // half the radius up the map
    EXPECT_TRUE(ahead.markerInstance()->GetComponent<Image>() != nullptr);

    car.transform().SetEulerAngles({0, 90, 0});  // facing +x: the waypoint is now to the left
    world.Step();
    EXPECT_NEAR(rt->anchoredPosition.x, -50, 0.05f);
    EXPECT_NEAR(rt->anchoredPosition.y, 0, 0.05f);

    bay.SetEnabled(true);
    world.Step();
    ASSERT_NE(bay.markerInstance(), nullptr);
    EXPECT_TRUE(bay.markerInstance()->shownInHierarchy());
    bay.SetEnabled(false);
    // Hiding takes effect without a step, and the instance is kept, merely not shown.
    EXPECT_FALSE(bay.markerInstance()->shown());
}

TEST_F(Map, DestroyingTheInstanceRemovesTheMarker) {
    MinimapMarker& m = Marker("Waypoint", {0, 0, 10});
    world.Step();
    GameObject* inst = m.markerInstance();
    ASSERT_NE(inst, nullptr);
    world.scene().Destroy(inst);
    world.Step(3);
    EXPECT_EQ(m.markerInstance(), nullptr);
    // Losing its instance marks the marker as removed, so the panel does not build another in the
    // following steps.
    EXPECT_TRUE(m.removed());
    EXPECT_EQ(world.scene().Find("Marker Waypoint"), nullptr);
    // The marker's own object going takes its instance with it.
    MinimapMarker& other = Marker("Bay", {5, 0, 5});
    world.Step();
    ASSERT_NE(other.markerInstance(), nullptr);
    world.scene().Destroy(&other.gameObject());
    world.Step(2);
    EXPECT_EQ(world.scene().Find("Marker Bay"), nullptr);
}

TEST_F(Map, FarMarkersHideOrSitOnTheRim) {
    MinimapMarker& far = Marker("Far", {0, 0, 500});
    world.Step();
    ASSERT_NE(far.markerInstance(), nullptr);
    EXPECT_FALSE(far.markerInstance()->shown());
    panel->clampToEdge = true;
    world.Step();
    EXPECT_TRUE(far.markerInstance()->shown());
    // At scale 2 the marker would lie 1000 units up; clamping brings it to the rim, half the
    // panel's height.
    EXPECT_NEAR(far.markerInstance()->GetComponent<RectTransform>()->anchoredPosition.y, 100, 0.01f);
    // A piece of road far away stays off the map; near, it is drawn.
    MinimapMarker& road = Marker("Road", {0, 0, 500});
    // This overrides the panel's clampToEdge, which is still on, for this one marker.
    road.onRim = false;
    world.Step();
    ASSERT_NE(road.markerInstance(), nullptr);
    EXPECT_FALSE(road.markerInstance()->shown());
    road.transform().SetPosition({0, 0, 25});
    world.Step();
    EXPECT_TRUE(road.markerInstance()->shown());
    EXPECT_NEAR(road.markerInstance()->GetComponent<RectTransform>()->anchoredPosition.y, 50, 0.01f);
}

// A far piece of road is looked at again as soon as it may have come into reach: the car driving towards
// it, the map's reach growing, or the piece itself moving.
TEST_F(Map, FarRoadComesOnTheMapWhenItCanBeReached) {
    MinimapMarker& road = Marker("Road", {0, 0, 80});
    road.onRim = false;
    world.Step();
    ASSERT_NE(road.markerInstance(), nullptr);
    EXPECT_FALSE(road.markerInstance()->shown());
    for (float z = 1; z < 29.5f; z += 1) {  // 30 m out of reach: still hidden before then
        car.transform().SetPosition({0, 0, z});
        world.Step();
        EXPECT_FALSE(road.markerInstance()->shown()) << z;
    }
    car.transform().SetPosition({0, 0, 31});
    world.Step();
    EXPECT_TRUE(road.markerInstance()->shown());
    EXPECT_NEAR(road.markerInstance()->GetComponent<RectTransform>()->anchoredPosition.y, 98, 0.01f);
    car.transform().SetPosition({0, 0, 0});
    world.Step();
    EXPECT_FALSE(road.markerInstance()->shown());
    panel->worldRadius = 100;
    world.Step();
    EXPECT_TRUE(road.markerInstance()->shown());
    EXPECT_NEAR(road.markerInstance()->GetComponent<RectTransform>()->anchoredPosition.y, 80, 0.01f);
    panel->worldRadius = 50;
    world.Step();
    EXPECT_FALSE(road.markerInstance()->shown());
    road.transform().SetPosition({0, 0, 10});
    world.Step();
    EXPECT_TRUE(road.markerInstance()->shown());
}

// While the map stands still its markers are left as drawn, and each is drawn again as soon as something it
// depends on changes: its own place, the view, the rim rule, or its instance shown by someone else.
TEST_F(Map, AStillMapRedrawsOnlyWhatChanged) {
    MinimapMarker& gate = Marker("Gate", {0, 0, 20});
    MinimapMarker& far = Marker("Far", {0, 0, 500});
    world.Step(2);
    RectTransform* rt = gate.markerInstance()->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->anchoredPosition.y, 40, 0.01f);
    rt->anchoredPosition = {0, 0};  // nothing moved: the panel leaves it
    world.Step();
    EXPECT_NEAR(rt->anchoredPosition.y, 0, 0.01f);
    gate.transform().SetPosition({0, 0, 10});
    world.Step();
    EXPECT_NEAR(rt->anchoredPosition.y, 20, 0.01f);
    car.transform().SetPosition({0, 0, 5});
    world.Step();
    EXPECT_NEAR(rt->anchoredPosition.y, 10, 0.01f);
    EXPECT_FALSE(far.markerInstance()->shown());
    panel->clampToEdge = true;
    world.Step();
    EXPECT_TRUE(far.markerInstance()->shown());
    far.markerInstance()->Hide();
    world.Step();
    EXPECT_TRUE(far.markerInstance()->shown());
}

}  // namespace
}  // namespace gw
