// Real GL through SDL's off-screen driver: what the renderer draws is read back from the PNG it writes.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/textures.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/captured_image.h"
#include "support/game_process.h"
#include "support/gl_contexts.h"
#include "support/test_world.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

using test::At;
using test::Pixel;
using test::ReadPng;

// Packs red, green and blue into one 24-bit key and lets the set drop repeats, so alpha is
// ignored: two pixels that differ only in opacity count once. The test on i + 3 keeps a trailing
// partial pixel from being read, and an empty image gives 0.
int DistinctColours(const DecodedImage& img) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        seen.insert(static_cast<std::uint32_t>(img.rgba[i]) << 16 | static_cast<std::uint32_t>(img.rgba[i + 1]) << 8 |
                    img.rgba[i + 2]);
    return static_cast<int>(seen.size());
}

// A folder of this run's own: other build folders run the same tests at the same time.
fs::path TempDir(const std::string& name) {
    return test::FreshDir("render_window_" + name);
}

// Runs in a child process (test::RunInChild).
void RenderInChild(const fs::path& dir, bool gles) {
    // The window is 320x180, and the capture below asks for a factor of 2, which is why the parent
    // expects a 640x360 picture.
    const RunConfig config = test::OffscreenConfig(dir, 320, 180, gles);

    test::TestWorld world;
    log::SetConsole(false);
    RenderSystem renderer(config);
    // _exit ends the child at once, without destructors or gtest's own shutdown, and the code is
    // all the parent sees: 3 here, 4 below, 0 when the function returns.
    if (renderer.mode() != RenderSystem::Mode::Offscreen) _exit(3);
    world.engine().AddSystem(&renderer);

    auto& cam = world.Add<Camera>("Camera");
    cam.clearColor = {0.2f, 0.4f, 0.8f, 1};
    cam.transform().SetPosition({0, 0, -5});
    auto& sun = world.Add<Light>("Sun");
    sun.transform().SetLocalEulerAngles({0, 0, 0});  // shining straight along +z, onto the faces we look at
    auto& red = world.Add<MeshRenderer>("Red");
    red.color = {1, 0, 0, 1};
    red.transform().SetPosition({-1.2f, 0, 0});
    auto& ball = world.Add<MeshRenderer>("Ball");
    ball.mesh = MeshKind::Sphere;
    ball.color = {0, 1, 0, 1};
    ball.transform().SetPosition({1.2f, 0, 0});
    // Coordinates are in 320x180 window units, not captured pixels. The font is looked up inside
    // the drawer because UiFonts::For has no ImGui context to work with outside the renderer.
    renderer.SetUiDrawer([](Scene&, ImDrawList* list, Vec2) {
        list->AddRectFilled({0, 0}, {40, 20}, IM_COL32(255, 255, 0, 255));
        list->AddText(UiFonts::For(28), 28, {60, 4}, IM_COL32(255, 255, 255, 255), "Groundworks");
    });
    world.Step();
    // The request sits between two steps: the first has already run a frame with the finished
    // scene, and the second gives the capture a frame to happen in. The log is therefore read only
    // after the second.
    ScreenCapture::CaptureScreenshot("shot.png", 2);
    world.Step();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the _exit below could lose it.
    std::ofstream(dir / "log.txt") << (world.log().ContainsPart("Screenshot saved: ") ? "saved" : "not saved");
    // The engine holds a plain pointer to the renderer, which is declared after the world and so
    // destroyed before it. Taking it out here keeps the engine from being left with a dangling
    // pointer.
    world.engine().RemoveSystem(&renderer);
    if (world.log().ContainsPart("GL error")) _exit(4);
}

class RenderWindow : public test::OnEachGlContext {};
GW_ON_EACH_GL_CONTEXT(RenderWindow);

TEST_P(RenderWindow, OffscreenCaptureShowsSkyMeshesAndUiAtTheAskedSize) {
    // Each context gets its own folder name, so the two variants cannot overwrite each other's
    // files.
    fs::path dir = TempDir(gles() ? "in_process_gles" : "in_process");
    ASSERT_EQ(test::RunInChild([&] { RenderInChild(dir, gles()); }), 0)
        << "3: no off-screen context; 4: a GL call failed";
    EXPECT_EQ(test::ReadText(dir / "log.txt"), "saved");

    fs::path file = dir / "screenshots" / "shot.png";
    ASSERT_TRUE(fs::exists(file));
    DecodedImage img = ReadPng(file);
    // Size mismatches stop the test, because the fixed sample points below mean nothing in a
    // picture of another size.
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);
    EXPECT_GT(DistinctColours(img), 20);  // shading and anti-aliased text, not flat fills

    // Near the bottom right corner, clear of the meshes and the UI, so the clear colour shows:
    // 0.2, 0.4 and 0.8 times 255 give 51, 102 and 204.
    Pixel sky = At(img, 630, 350);
    EXPECT_NEAR(sky.r, 51, 2);
    EXPECT_NEAR(sky.g, 102, 2);
    EXPECT_NEAR(sky.b, 204, 2);
    // The meshes sit 1.2 to either side at distance 5. With a 60 degree view that is 1.2 / (5 *
    // tan 30) * 180, about 75 pixels from the centre.
    Pixel box = At(img, 320 - 75, 180);  // the red box's lit face
    EXPECT_GT(box.r, 200);
    EXPECT_LT(box.g, 30);
    Pixel sphere = At(img, 320 + 75, 180);
    EXPECT_GT(sphere.g, 150);
    EXPECT_LT(sphere.r, 30);
    Pixel ui = At(img, 10, 10);  // UI drawn over the sky at twice its size
    EXPECT_EQ(ui.r, 255);
    EXPECT_EQ(ui.g, 255);
    EXPECT_EQ(ui.b, 0);
    EXPECT_EQ(At(img, 78, 38).b, 0);      // the 40x20 rect covers 80x40 captured pixels
    // x = 90 lies between the rectangle's end at 80 and the text's start at 60 * 2 = 120.
    EXPECT_EQ(At(img, 90, 10).b, sky.b);  // and ends there
    fs::remove_all(dir);
}

// The game binary itself: a scene file with meshes and a UI, captured from the command line.
TEST_P(RenderWindow, GameBinaryWritesTheScreenshotAskedForOnTheCommandLine) {
    ASSERT_TRUE(fs::exists(test::GameBinary())) << test::GameBinary();
    fs::path dir = TempDir(gles() ? "binary_gles" : "binary");
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    // The copy creates the fonts folder itself but not its parent, so the directories above have
    // to be made first.
    fs::copy(fs::path(GW_SOURCE_DIR) / "assets" / "fonts", assets / "fonts");
    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["RenderCheck"] })";
    std::ofstream(assets / "scenes" / "RenderCheck.json") << R"({
  "objects": [
    { "name": "Camera", "transform": { "position": [0, 3, -8], "rotation": [15, 0, 0] },
      "components": [ { "type": "Camera", "fields": { "clearColor": [0.5, 0.7, 0.9, 1] } } ] },
    { "name": "Sun", "transform": { "rotation": [50, 30, 0] }, "components": [ { "type": "Light" } ] },
    { "name": "Ground", "transform": { "scale": [20, 1, 20] },
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "Plane", "color": [0.35, 0.3, 0.25, 1] } } ] },
    { "name": "Truck", "transform": { "position": [-1.5, 0.75, 0], "scale": [2, 1.5, 3] },
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "Box", "color": "#FFC21A" } } ] },
    { "name": "Pipe", "transform": { "position": [2, 0.5, 0], "rotation": [0, 0, 90], "scale": [1, 3, 1] },
      "components": [ { "type": "MeshRenderer", "fields": { "mesh": "Cylinder", "color": [0.6, 0.6, 0.65, 1] } } ] },
    { "name": "Canvas", "layer": 5,
      "components": [ { "type": "Canvas", "fields": { "referenceResolution": [1280, 720] } } ],
      "children": [
        { "name": "Banner", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [600, 90] } },
            { "type": "Image", "fields": { "color": "#2E7D32" } } ],
          "children": [ { "name": "Label", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1] } },
            { "type": "Text", "fields": { "text": "Task Completed", "fontSize": 40, "color": [1, 1, 1, 1], "alignment": "MiddleCenter" } } ] } ] }
      ] }
  ]
})";
    fs::path shot = dir / "check.png";
    // The 20 frames must last beyond the 0.1 seconds at which the screenshot is due, or the run
    // would end with no picture.
    std::vector<std::string> args = {"--headless", "--assets", assets.string(), "--data-dir",
                                     (dir / "data").string(), "--scene", "RenderCheck", "--frames", "20",
                                     "--screenshot-at", "0.1:" + shot.string()};
    for (const std::string& a : ContextArgs()) args.push_back(a);
    const test::GameRun run = test::RunGame(args, dir);
    const std::string& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output;
    // Shows that the run really got an ES 3 context, since a desktop one could draw the same
    // picture.
    if (gles()) {
        EXPECT_NE(output.find("(OpenGL ES 3."), std::string::npos) << output;
    }
    EXPECT_EQ(output.find("GL error"), std::string::npos) << output;
    ASSERT_TRUE(fs::exists(shot)) << output;
    DecodedImage img = ReadPng(shot);
    // No screen size is passed, so this is the size the game picks by itself.
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    EXPECT_GT(DistinctColours(img), 20) << output;
    // The banner hangs from the top centre, 600x90 at the reference size, so it covers x 340 to
    // 940 and y 0 to 90. Row 10 is above the centred label. Without the banner, green would be
    // near the clear colour's 179 instead of 125.
    Pixel banner = At(img, 640, 10);
    EXPECT_NEAR(banner.g, 0x7D, 3) << output;
    // A failed ASSERT returns before this line and leaves the folder in place, while a failed
    // EXPECT still deletes it.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace gw
