// Models on real GL (SDL's off-screen driver): a model is drawn with its paint tinted, casts a shadow, and
// one whose file is damaged draws nothing while the frame goes on; small on screen, its low-detail version
// is drawn instead, and kept until the model is clearly larger again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/model_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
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

test::Pixel MeanPixel(const DecodedImage& img, int x, int y, int half = 3) {
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            test::Pixel p =
                At(img, std::clamp(x + dx, 0, img.width - 1), std::clamp(y + dy, 0, img.height - 1));
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    return {r / n, g / n, b / n};
}

int Brightness(test::Pixel p) {
    return (p.r + p.g + p.b) / 3;
}

void ModelScenes(const fs::path& dir, bool gles) {
    const RunConfig config = test::OffscreenConfig(dir, kW, kH, gles);
    // A copy of a real model and a damaged one, in an asset folder of the test's own.
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "models");
    fs::copy_file(config.assets / "models" / "counterweight.glb", assets / "models" / "block.glb");
    std::ofstream(assets / "models" / "broken.glb", std::ios::binary)
        << "glTF\x02\0\0\0garbage that is no model";
    // A model whose low-detail version keeps its own white where the full one takes the renderer's paint,
    // drawn below 40 pixels of radius on screen.
    fs::copy_file(config.assets / "models" / "counterweight.glb", assets / "models" / "pair.glb");
    {
        std::ifstream in(config.assets / "models" / "counterweight.glb", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Each the same length as what it replaces, so the chunk sizes stay right.
        for (auto [from, to] : {std::pair<std::string, std::string>{"\"name\":\"paint\"", "\"name\":\"white\""},
                                {"\"generator\":\"scripts/make-models\"", "\"extras\":{\"drawnBelowPixels\": 40}"}}) {
            const auto at = bytes.find(from);
            if (at == std::string::npos || from.size() != to.size()) _exit(4);
            bytes.replace(at, from.size(), to);
        }
        fs::create_directories(assets / "models" / "lod1");
        std::ofstream(assets / "models" / "lod1" / "pair.glb", std::ios::binary) << bytes;
    }
    test::TestWorld world;
    log::SetConsole(false);
    RenderSystem renderer(config);
    if (renderer.mode() != RenderSystem::Mode::Offscreen) _exit(3);
    ModelLibrary::SetRoot(assets);
    world.engine().AddSystem(&renderer);
    LogCapture log;
    std::ofstream points(dir / "points.txt");
    auto& cam = world.Add<Camera>("Camera");
    cam.transform().SetPosition({0, 20, 0});
    cam.transform().SetLocalEulerAngles({90, 0, 0});
    auto point = [&](const char* name, Vec3 at) { test::WriteScreenPoint(points, name, cam, at, kH); };
    auto& sun = world.Add<Light>("Sun");
    sun.transform().SetRotation(Quat::LookRotation(Vec3{1, -1, 0}.normalized()));
    auto& ground = world.Add<MeshRenderer>("Ground");
    ground.mesh = MeshKind::Plane;
    ground.color = {0.6f, 0.6f, 0.6f, 1};
    ground.transform().SetLocalScale({60, 1, 60});
    auto add = [&](const char* name, const char* file, Color color, Vec3 position,
                   Vec3 scale) -> ModelRenderer& {
        auto& m = world.Add<ModelRenderer>(name);
        m.model = file;
        m.color = color;
        m.transform().SetPosition(position);
        m.transform().SetLocalScale(scale);
        return m;
    };
    const Color red{1, 0, 0, 1};
    // A counterweight stood upright, 2 m across and 4 m tall, painted red.
    auto& block = add("Block", "models/block.glb", red, {0, 2, 0}, {2, 4, 2});
    auto& broken = add("Broken", "models/broken.glb", Color::White(), {-5, 2, 0}, {2, 4, 2});
    for (int i = 0; i < 3; ++i) world.Step();
    ScreenCapture::CaptureScreenshot("model.png");
    world.Step();
    world.Step();
    point("top", {0, 4, 0});
    point("east", {3.5f, 0, 0});
    point("west", {-3.5f, 0, 0});
    point("broken", {-5, 0, 0});
    int logged = 0;
    for (const std::string& line : log.texts())
        if (line.rfind("Model \"models/broken.glb\": ", 0) == 0) ++logged;
    points << "logged " << logged << " 0\n";
    // The same model large and small on screen: the small one draws its low-detail version. Then the
    // small one grows a little past the size its file gives, and stays in low detail where one that was
    // never small at that size is drawn in full; grown half as large again, it is drawn in full.
    block.SetEnabled(false);
    broken.SetEnabled(false);
    const Model* pair = ModelLibrary::Get("models/pair.glb");
    if (!pair) _exit(4);
    // The sphere the renderer judges the size by: round the box's centre, out to the farthest vertex.
    std::vector<Vec3> corners;
    for (const ModelNode& node : pair->nodes)
        if (node.mesh >= 0)
            for (const ModelPart& part : pair->meshes.at(static_cast<std::size_t>(node.mesh)))
                for (const MeshVertex& v : part.mesh.vertices) corners.push_back(node.world.MultiplyPoint(v.position));
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vec3& q : corners) {
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    float radius = 0;
    for (const Vec3& q : corners) radius = std::max(radius, Distance(q, (lo + hi) * 0.5f));
    if (radius <= 0) _exit(4);
    // The scale across (x and z) that puts the model's sphere at this radius on screen, standing at where.
    const float pixel = 2 * std::tan(cam.fieldOfView * 0.5f * kDeg2Rad) / kH;
    auto across = [&](float pixels, Vec3 where) {
        return pixels * Distance(where, cam.transform().position()) * pixel / radius;
    };
    add("Large", "models/pair.glb", red, {-7, 0.5f, 0}, {10, 1, 10});
    const Vec3 smallAt{6, 0.5f, 0}, freshAt{6, 0.5f, -6};
    auto& small = add("Small", "models/pair.glb", red, smallAt, {across(28, smallAt), 1, across(28, smallAt)});
    point("large", {-7, 1, 0});
    point("small", {6, 1, 0});
    point("fresh", {6, 1, -6});
    for (int i = 0; i < 2; ++i) world.Step();
    ScreenCapture::CaptureScreenshot("lod.png");
    world.Step();
    world.Step();
    small.transform().SetLocalScale({across(45, smallAt), 1, across(45, smallAt)});
    add("Fresh", "models/pair.glb", red, freshAt, {across(45, freshAt), 1, across(45, freshAt)});
    for (int i = 0; i < 2; ++i) world.Step();
    ScreenCapture::CaptureScreenshot("lod_grown.png");
    world.Step();
    world.Step();
    small.transform().SetLocalScale({across(60, smallAt), 1, across(60, smallAt)});
    for (int i = 0; i < 2; ++i) world.Step();
    ScreenCapture::CaptureScreenshot("lod_large.png");
    world.Step();
    world.Step();
    world.engine().RemoveSystem(&renderer);
    ModelLibrary::SetRoot(config.assets);
    if (log.ContainsPart("GL error")) _exit(4);
}

class ModelRendering : public test::OnEachGlContext {};
GW_ON_EACH_GL_CONTEXT(ModelRendering);

TEST_P(ModelRendering, AModelIsDrawnTintedAndShadowedABrokenOneSkippedAndASmallOneInLowDetail) {
    fs::path dir = test::FreshDir(std::string("models_") + (gles() ? "gles" : "gl"));
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(test::RunInChild([&] { ModelScenes(dir, gles()); }), 0)
        << "3: no off-screen context; 4: a GL call failed";
    const test::ScreenPoints at = test::ReadScreenPoints(dir / "points.txt");
    DecodedImage img = ReadPng(dir / "screenshots" / "model.png");
    ASSERT_EQ(img.width, kW);
    // Seen from above, its top shows the red paint.
    auto [tx, ty] = at.at("top");
    test::Pixel top = MeanPixel(img, tx, ty, 1);
    EXPECT_GT(top.r, top.g + 40) << "painted red";
    // The sun from the west throws its shadow east.
    auto [ex, ey] = at.at("east");
    auto [wx, wy] = at.at("west");
    EXPECT_LT(Brightness(MeanPixel(img, ex, ey)), Brightness(MeanPixel(img, wx, wy)) * 3 / 4);
    // The damaged model draws nothing: plain lit ground where it stands.
    auto [bx, by] = at.at("broken");
    EXPECT_NEAR(Brightness(MeanPixel(img, bx, by)), Brightness(MeanPixel(img, wx, wy)), 6);
    EXPECT_EQ(at.at("logged").first, 1) << "the damaged file is logged once, over several frames";
    DecodedImage lod = ReadPng(dir / "screenshots" / "lod.png");
    ASSERT_EQ(lod.width, kW);
    auto [lx, ly] = at.at("large");
    auto [sx, sy] = at.at("small");
    test::Pixel large = MeanPixel(lod, lx, ly, 1), small = MeanPixel(lod, sx, sy, 1);
    auto red = [](test::Pixel p) { return p.r > p.g + 40; };
    auto white = [](test::Pixel p) { return std::abs(p.r - p.g) < 25 && Brightness(p) > 100; };
    EXPECT_TRUE(red(large)) << "large on screen: the full model, painted red";
    EXPECT_TRUE(white(small)) << "small on screen: the low-detail version, white";
    DecodedImage grown = ReadPng(dir / "screenshots" / "lod_grown.png");
    DecodedImage larger = ReadPng(dir / "screenshots" / "lod_large.png");
    ASSERT_EQ(grown.width, kW);
    ASSERT_EQ(larger.width, kW);
    auto [fx, fy] = at.at("fresh");
    EXPECT_TRUE(white(MeanPixel(grown, sx, sy, 1))) << "a little past the size: still in low detail";
    EXPECT_TRUE(red(MeanPixel(grown, fx, fy, 1))) << "at that size, never small: in full";
    EXPECT_TRUE(red(MeanPixel(larger, sx, sy, 1))) << "half as large again: back in full";
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace gw
