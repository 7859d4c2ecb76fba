#include <gtest/gtest.h>

#include "platform/render/camera.h"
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

}  // namespace
}  // namespace gw
