// Ad overlays drawn by the real renderer (SDL's off-screen GL): a full-screen ad covers the frame, a banner
// only its strip.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/adsdk/ad_simulation.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/textures.h"
#include "support/test_world.h"

namespace gw::adsdk {
namespace {

namespace fs = std::filesystem;

// The GL driver keeps allocations for the life of the process; the child leaves with _exit.
void RenderInChild(const fs::path& dir) {
    RunConfig config;
    config.headless = true;
    config.assets = fs::path(GW_SOURCE_DIR) / "assets";
    config.dataFolder = dir;
    config.screenWidth = 320;
    config.screenHeight = 180;
    config.screenshots.push_back({100, "unused.png"});  // asks for the off-screen context
    RunConfig::SetCurrent(config);
    test::TestWorld world;
    log::SetConsole(false);
    RenderSystem renderer(config);
    if (renderer.mode() != RenderSystem::Mode::Offscreen) _exit(3);
    AdOverlays overlays(true);
    world.engine().AddSystem(&overlays);
    world.engine().AddSystem(&renderer);
    auto& cam = world.Add<Camera>("Camera");
    cam.clearColor = {0.9f, 0.9f, 0.9f, 1};

    AdOverlay banner;
    banner.network = "Korvo";
    banner.kind = OverlayKind::Banner;
    banner.bannerHeight = 30;
    AdSimulation::Get().ShowOverlay(banner, {});
    world.Step();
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
    world.engine().RemoveSystem(&renderer);
    world.engine().RemoveSystem(&overlays);
    _exit(0);
}

struct Rgb {
    int r, g, b;
};
Rgb At(const DecodedImage& img, int x, int y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return {img.rgba.at(i), img.rgba.at(i + 1), img.rgba.at(i + 2)};
}
DecodedImage Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    auto img = DecodeImage(bytes, why);
    EXPECT_TRUE(img) << file << ": " << why;
    return img ? *img : DecodedImage{};
}

TEST(AdOverlaysWindow, FullScreenAdsCoverTheFrameAndBannersTheirStrip) {
    const fs::path dir = fs::temp_directory_path() / ("gw_ad_overlays_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RenderInChild(dir);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "3: no off-screen context";

    DecodedImage banner = Read(dir / "screenshots" / "banner.png");
    ASSERT_EQ(banner.width, 320);
    const Rgb strip = At(banner, 300, 25), below = At(banner, 160, 120);
    EXPECT_LT(strip.r, 80);
    EXPECT_GT(strip.b, 80);
    EXPECT_GT(below.r, 200) << "the game shows below the banner";

    DecodedImage video = Read(dir / "screenshots" / "video.png");
    ASSERT_EQ(video.width, 320);
    const Rgb covered = At(video, 160, 150);
    EXPECT_LT(covered.r, 40) << "the full-screen ad covers the game";
    if (!std::getenv("GW_KEEP_SHOTS")) fs::remove_all(dir);
}

}  // namespace
}  // namespace gw::adsdk
