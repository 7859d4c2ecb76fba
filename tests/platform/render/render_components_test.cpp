#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/height_field.h"
#include "platform/render/camera.h"
#include "platform/render/height_field_renderer.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen.h"
#include "platform/ui/ui_fonts.h"
#include "support/test_world.h"

namespace gw {
namespace {

TEST(RenderComponents, TheShownCameraIsTheDeepestEnabledOne) {
    test::TestWorld world;
    auto& a = world.Add<Camera>("A");
    auto& b = world.Add<Camera>("B");
    auto& c = world.Add<Camera>("C");
    a.depth = 1;
    b.depth = 5;
    c.depth = 5;
    world.Step();
    EXPECT_EQ(Camera::Shown(world.scene()), &b);  // first of a tie
    b.gameObject().Hide();
    EXPECT_EQ(Camera::main(), &c);
    c.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &a);
    a.gameObject().Hide();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderComponents, ScreenPointsAndRaysAgree) {
    test::TestWorld world;
    Screen::SetSize(800, 400);
    auto& cam = world.Add<Camera>("Cam");
    cam.transform().SetPosition({1, 2, -10});
    cam.transform().SetLocalEulerAngles({10, 20, 0});
    world.Step();
    for (bool ortho : {false, true}) {
        cam.orthographic = ortho;
        Vec3 p{3, 1, 5};
        Vec3 s = cam.WorldToScreenPoint(p);
        EXPECT_GT(s.z, 0);
        Ray r = cam.ScreenPointToRay({s.x, s.y});
        Vec3 toP = p - r.origin;
        EXPECT_LT(Cross(r.direction, toP.normalized()).length(), 1e-3f) << "ortho " << ortho;
    }
    // Straight ahead is the middle of the screen; world right is screen right.
    cam.orthographic = false;
    cam.transform().SetLocalEulerAngles({0, 0, 0});
    Vec3 centre = cam.WorldToScreenPoint(cam.transform().position() + Vec3{0, 0, 5});
    EXPECT_NEAR(centre.x, 400, 1e-2f);
    EXPECT_NEAR(centre.y, 200, 1e-2f);
    EXPECT_GT(cam.WorldToScreenPoint(cam.transform().position() + Vec3{1, 1, 5}).x, 400);
    EXPECT_GT(cam.WorldToScreenPoint(cam.transform().position() + Vec3{1, 1, 5}).y, 200);
    Screen::SetSize(0, 0);
}

TEST(RenderComponents, CollectedMeshesSkipHiddenDisabledAndFlatOnes) {
    test::TestWorld world;
    auto& solid = world.Add<MeshRenderer>("Solid");
    solid.transform().SetLocalScale({2, 3, 4});
    solid.transform().SetPosition({5, 0, 0});
    auto& glass = world.Add<MeshRenderer>("Glass");
    glass.mesh = MeshKind::Sphere;
    glass.color = Color{1, 1, 1, 0.5f};
    world.Add<MeshRenderer>("Hidden").gameObject().Hide();
    world.Add<MeshRenderer>("Off").SetEnabled(false);
    world.Add<MeshRenderer>("Flat").transform().SetLocalScale({1, 0, 1});
    auto& mirrored = world.Add<MeshRenderer>("Mirrored");
    mirrored.transform().SetLocalScale({-1, 1, 1});
    world.Step();

    DrawList3D list;
    CollectMeshes(world.scene(), list);
    EXPECT_EQ(list.count(), 3);
    const auto& boxes = list.opaque.at(static_cast<std::size_t>(MeshKind::Box));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.at(0).model[0], 2);
    EXPECT_EQ(boxes.at(0).model[12], 5);
    // Normals stay outward: a stretched box's +x face still points +x, a mirrored box's +x face now
    // sits on the -x side and points that way.
    EXPECT_GT(boxes.at(0).normal[0], 0);
    EXPECT_LT(boxes.at(1).normal[0], 0);
    EXPECT_EQ(list.transparent.at(static_cast<std::size_t>(MeshKind::Sphere)).size(), 1u);
}

TEST(RenderComponents, MaterialsShadowCastersAndTheShadowBox) {
    test::TestWorld world;
    auto& ground = world.Add<MeshRenderer>("Ground");
    ground.mesh = MeshKind::Plane;
    ground.material = "grass";
    auto& crate = world.Add<MeshRenderer>("Crate");
    crate.material = "no such material";
    auto& road = world.Add<MeshRenderer>("Road");
    road.transform().SetLocalScale({10, 0.04f, 4});
    road.material = "asphalt";
    auto& glass = world.Add<MeshRenderer>("Glass");
    glass.color.a = 0.4f;
    world.Step();
    DrawList3D list;
    CollectMeshes(world.scene(), list);
    EXPECT_EQ(list.opaque.at(static_cast<std::size_t>(MeshKind::Plane)).at(0).material[0],
              MaterialLayer("grass"));
    const auto& boxes = list.opaque.at(static_cast<std::size_t>(MeshKind::Box));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.at(0).material[0], -1);  // unknown names draw in the plain colour
    EXPECT_EQ(boxes.at(1).material[0], MaterialLayer("asphalt"));
    EXPECT_GE(MaterialLayer("metal"), 0);
    // Only the crate casts: flat ground and road, and see-through glass, do not.
    int casters = 0;
    for (auto& l : list.casters) casters += static_cast<int>(l.size());
    EXPECT_EQ(casters, 1);

    // The shadow box holds what the camera sees nearby, and its origin sits on a whole texel.
    Vec3 eye{3, 5, -20}, forward = Vec3{0.2f, -0.3f, 1}.normalized();
    Mat4 vp = FitShadowToView(eye, forward, 60, 16.0f / 9, 0.3f, 40, Vec3{0.3f, 0.8f, -0.2f}, 1024);
    for (float d : {1.0f, 10.0f, 39.0f}) {
        Vec3 p = eye + forward * d;
        float x = vp.m[0] * p.x + vp.m[4] * p.y + vp.m[8] * p.z + vp.m[12];
        float y = vp.m[1] * p.x + vp.m[5] * p.y + vp.m[9] * p.z + vp.m[13];
        float z = vp.m[2] * p.x + vp.m[6] * p.y + vp.m[10] * p.z + vp.m[14];
        EXPECT_LT(std::fabs(x), 1) << d;
        EXPECT_LT(std::fabs(y), 1) << d;
        EXPECT_LT(std::fabs(z), 1) << d;
    }
    EXPECT_NEAR(vp.m[12] * 512, std::round(vp.m[12] * 512), 1e-2);
}

TEST(RenderComponents, TheSkyIsDrawnOnlyAboveTheHorizon) {
    test::TestWorld world;
    auto& cam = world.Add<Camera>("Cam");
    cam.transform().SetPosition({0, 3, 0});
    world.Step();
    struct Case {
        float pitch;  // degrees, down positive
        int corners;
        float lowest;  // lowest corner's height on screen (-1 bottom, 1 top)
    };
    // Level: the upper half. Looking up past half the view: all of the screen. Looking steeply down: none.
    for (Case c : {Case{0, 4, 0}, Case{-40, 4, -1}, Case{80, 0, 0}, Case{20, 4, 0.63f}}) {
        cam.transform().SetLocalEulerAngles({c.pitch, 30, 0});
        const Mat4 inverse = (cam.ProjectionMatrix(16.0f / 9) * cam.ViewMatrix()).Inverse();
        std::array<Vec2, 6> corners{};
        const int n = SkyCorners(inverse, cam.transform().position(), corners);
        ASSERT_EQ(n, c.corners) << c.pitch;
        if (n == 0) continue;
        float lowest = 1;
        for (int i = 0; i < n; ++i) lowest = std::min(lowest, corners.at(static_cast<std::size_t>(i)).y);
        EXPECT_NEAR(lowest, c.lowest, 0.02f) << c.pitch;
    }
    // Rolled, the horizon crosses the screen at a slant: the two top corners and the two crossings.
    cam.transform().SetLocalEulerAngles({0, 0, 20});
    const Mat4 inverse = (cam.ProjectionMatrix(16.0f / 9) * cam.ViewMatrix()).Inverse();
    std::array<Vec2, 6> corners{};
    EXPECT_EQ(SkyCorners(inverse, cam.transform().position(), corners), 4);
}

TEST(RenderComponents, GroundShadowsKnowTheGroundsDepthAtEveryPixel) {
    test::TestWorld world;
    auto& cam = world.Add<Camera>("Cam");
    cam.transform().SetPosition({4, 3, -2});
    cam.transform().SetLocalEulerAngles({25, 40, 0});
    world.Step();
    const Mat4 vp = cam.ProjectionMatrix(16.0f / 9) * cam.ViewMatrix();
    const Vec3 eye = cam.transform().position();
    Vec3 plane;
    ASSERT_TRUE(PlaneDepth(vp, eye, cam.transform().forward(), 0.06f, 1280, 720, plane));
    // Points of the plane anywhere in view: their window depth is what the plane's formula gives.
    for (Vec3 p : {Vec3{4, 0.06f, 5}, Vec3{10, 0.06f, 12}, Vec3{-3, 0.06f, 30}, Vec3{20, 0.06f, 3}}) {
        const float* m = vp.m;
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        const float sx = (x / w * 0.5f + 0.5f) * 1280, sy = (y / w * 0.5f + 0.5f) * 720;
        EXPECT_NEAR(plane.x * sx + plane.y * sy + plane.z, z / w * 0.5f + 0.5f, 2e-6f) << p.x << " " << p.z;
    }
    // From below the plane there is no ground to shadow.
    EXPECT_FALSE(PlaneDepth(vp, {0, -1, 0}, cam.transform().forward(), 0.06f, 1280, 720, plane));
}

TEST(RenderComponents, TextsUseTheSmallestBakedFontAtLeastTheirSize) {
    struct Case {
        float px;
        int index;
    };
    for (Case c : {Case{1, 0}, Case{18, 0}, Case{19, 1}, Case{28, 1}, Case{40, 2}, Case{41, 3}, Case{64, 3},
                   Case{65, 4}, Case{96, 4}, Case{200, 4}})
        EXPECT_EQ(UiFonts::NearestSizeIndex(c.px), c.index) << c.px;
    EXPECT_EQ(UiFonts::For(20), nullptr);  // no ImGui context outside the renderer
}

// The drawn ground is the field's grid: a corner per sample at its height, faces up, turned soil darker,
// rebuilt (with a new serial for the upload) only when the ground changed.
TEST(RenderComponents, HeightFieldMeshFollowsTheGround) {
    test::TestWorld world;
    GameObject& ground = world.Create("Ground");
    auto& field = ground.AddComponent<HeightField>();
    field.columns = 9;
    field.rows = 5;
    field.Reset();
    auto& drawn = ground.AddComponent<HeightFieldRenderer>();
    const BatchMesh* mesh = drawn.Mesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertices.size(), 45u);
    EXPECT_EQ(mesh->indices.size(), 8u * 4u * 6u);
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const Vec3 a = mesh->vertices[mesh->indices[t]].position, b = mesh->vertices[mesh->indices[t + 1]].position,
                   c = mesh->vertices[mesh->indices[t + 2]].position;
        ASSERT_GT(Cross(b - a, c - a).y, 0) << t;
    }
    const std::uint64_t first = drawn.meshSerial();
    EXPECT_EQ(drawn.Mesh(), mesh);
    EXPECT_EQ(drawn.meshSerial(), first);  // nothing changed, nothing rebuilt
    field.Dig(1.0f, 0.5f, 0.3f, 0.02, -1);
    mesh = drawn.Mesh();
    EXPECT_NE(drawn.meshSerial(), first);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 9; ++i) {
            const BatchVertex& v = mesh->vertices[static_cast<std::size_t>(j * 9 + i)];
            EXPECT_FLOAT_EQ(v.position.y, field.Height(i, j));
            EXPECT_FLOAT_EQ(v.position.x, 0.25f * static_cast<float>(i));
        }
    const BatchVertex& cut = mesh->vertices[2 * 9 + 4];
    const BatchVertex& edge = mesh->vertices[0];
    EXPECT_LT(cut.position.y, -0.05f);
    EXPECT_LT(cut.color[0], edge.color[0]);  // turned soil is darker
    // The renderer lists it as one surface with the renderer's material.
    DrawList3D list;
    CollectMeshes(world.scene(), list);
    ASSERT_EQ(list.surfaces.size(), 1u);
    EXPECT_EQ(list.surfaces[0].mesh, mesh);
    EXPECT_EQ(list.surfaces[0].instance.at(0).material[0], static_cast<float>(MaterialLayer("dirt")));
}

}  // namespace
}  // namespace gw
