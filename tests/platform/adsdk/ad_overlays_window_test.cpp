// Ad overlays drawn by the real renderer (SDL's off-screen GL): a full-screen ad covers the frame, a banner
// only its strip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/adsdk/ad_simulation.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/textures.h"
#include "support/captured_image.h"
#include "support/game_process.h"
#include "support/test_world.h"

namespace gw::adsdk {
namespace {

namespace fs = std::filesystem;

// Runs in a child process (test::RunInChild).
void RenderInChild(const fs::path& dir) {
    const RunConfig config = test::OffscreenConfig(dir, 320, 180);
    test::TestWorld world;
    log::SetConsole(false);
    RenderSystem renderer(config);
    // The parent reads exit code 3 as a missing off-screen context. The immediate exit skips
    // destructors and leaves the child at once.
    if (renderer.mode() != RenderSystem::Mode::Offscreen) _exit(3);
    AdOverlays overlays(true);
    world.engine().AddSystem(&overlays);
    world.engine().AddSystem(&renderer);
    auto& cam = world.Add<Camera>("Camera");
    // 0.9 is about 230 as an 8-bit value. The parent test tells uncovered background from an ad by
    // this brightness.
    cam.clearColor = {0.9f, 0.9f, 0.9f, 1};

    AdOverlay banner;
    banner.network = "Korvo";
    banner.kind = OverlayKind::Banner;
    banner.bannerHeight = 30;
    AdSimulation::Get().ShowOverlay(banner, {});
    world.Step();
    // The capture is requested between two steps: the first puts the overlay on screen, the second
    // gives the renderer a frame to save.
    ScreenCapture::CaptureScreenshot("banner.png");
    world.Step();

    AdOverlay full;
    full.network = "TambaAd";
    full.kind = OverlayKind::Video;
    full.countdownSeconds = 5;
    AdSimulation::Get().ShowOverlay(full, {});
    world.Step();
    ScreenCapture::CaptureScreenshot("video.png");
    world.Step();
    AdSimulation::Get().Reset();
    // Both systems are locals, so they leave the engine before they are destroyed.
    world.engine().RemoveSystem(&renderer);
    world.engine().RemoveSystem(&overlays);
}

using test::At;
using test::Pixel;

TEST(AdOverlaysWindow, FullScreenAdsCoverTheFrameAndBannersTheirStrip) {
    // The path is fixed before the child starts, so both processes use the same folder.
    const fs::path dir = fs::temp_directory_path() / ("gw_ad_overlays_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(test::RunInChild([&] { RenderInChild(dir); }), 0) << "3: no off-screen context";

    DecodedImage banner = test::ReadPng(dir / "screenshots" / "banner.png");
    ASSERT_EQ(banner.width, 320);
    // With a banner height of 30, row 25 falls inside the strip and row 120 well below it. The
    // strip has to be dark in red and stronger in blue, which the light grey background cannot be.
    const Pixel strip = At(banner, 300, 25), below = At(banner, 160, 120);
    EXPECT_LT(strip.r, 80);
    EXPECT_GT(strip.b, 80);
    EXPECT_GT(below.r, 200) << "the game shows below the banner";

    DecodedImage video = test::ReadPng(dir / "screenshots" / "video.png");
    ASSERT_EQ(video.width, 320);
    // This point lies below the banner strip, where the background would read about 230. A value
    // under 40 can only come from the full-screen ad.
    const Pixel covered = At(video, 160, 150);
    EXPECT_LT(covered.r, 40) << "the full-screen ad covers the game";
    // Setting GW_KEEP_SHOTS keeps the images for a look after the run.
    if (!std::getenv("GW_KEEP_SHOTS")) fs::remove_all(dir);
}

}  // namespace
}  // namespace gw::adsdk
