/*
 * Checks the way from a capture request to a PNG on disk in stages: CaptureScreenshot queues
 * requests and TakePending drains them, ScreenshotSystem queues its own when the engine's clock
 * reaches their time, and WritePng puts pixels into a file. The pending queue and the current
 * RunConfig are static state, so the fixture resets both around each test. Nothing is rendered:
 * the tests look at the queued requests and hand the writer a made-up pixel buffer.
 */
#include "platform/render/screen_capture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/durable_file.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/screenshot_system.h"
#include "platform/render/textures.h"
#include "support/test_world.h"

namespace gw {
namespace {

class ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("gw_capture_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        RunConfig config;
        config.dataFolder = dir;
        RunConfig::SetCurrent(config);
        ScreenCapture::TakePending();
    }
    void TearDown() override {
        ScreenCapture::TakePending();
        RunConfig::SetCurrent({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(ScreenCaptureTest, RelativeNamesGoBelowTheDataFolder) {
    LogCapture log;
    ScreenCapture::CaptureScreenshot("Image 7.png", 4);
    ScreenCapture::CaptureScreenshot("/tmp/abs.png");
    ScreenCapture::CaptureScreenshot("x.png", 0);
    ScreenCapture::CaptureScreenshot("");
    auto taken = ScreenCapture::TakePending();
    // Four requests leave three entries: the empty name is refused, while the size factor 0 is
    // raised to 1 and stays queued.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken.at(0).file, dir / "screenshots" / "Image 7.png");
    EXPECT_EQ(taken.at(0).superSize, 4);
    EXPECT_EQ(taken.at(1).file, std::filesystem::path("/tmp/abs.png"));
    EXPECT_EQ(taken.at(1).superSize, 1);
    EXPECT_EQ(taken.at(2).superSize, 1);
    EXPECT_TRUE(log.Contains("Screen capture x.png: size factor 0 is below 1, using 1"));
    EXPECT_TRUE(log.Contains("Screen capture refused: no file name"));
    EXPECT_TRUE(ScreenCapture::pending().empty());
}

TEST_F(ScreenCaptureTest, WritePngMakesTheFolderAndLeavesNoPartFile) {
    // 2 x 2 pixels of 4 bytes make 16 bytes; the 3 x 3 call further down would need 36 and must
    // fail.
    std::vector<std::uint8_t> rgba(2 * 2 * 4, 200);
    std::string why;
    auto file = dir / "deep" / "er" / "shot.png";
    std::vector<std::string> steps;
    durable::SetStepHook([&](const std::string& s) { steps.push_back(s); });
    ASSERT_TRUE(WritePng(file, 2, 2, rgba, why)) << why;
    durable::SetStepHook(nullptr);
    // Synced before and after the rename, so power loss never leaves an empty image.
    const std::vector<std::string> expected = {"sync " + file.string() + ".part", "rename " + file.string(),
                                               "sync " + file.parent_path().string()};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    EXPECT_FALSE(WritePng(dir / "bad.png", 3, 3, rgba, why));  // wrong pixel count
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
    // A folder where the file should go: refused, nothing left behind.
    std::filesystem::create_directories(dir / "taken.png");
    EXPECT_FALSE(WritePng(dir / "taken.png", 2, 2, rgba, why));
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.png.part"));
}

TEST_F(ScreenCaptureTest, ScheduledShotsAreAskedForAtTheirFrameAndMissedOnesReported) {
    // Steps of 0.25 s add up without rounding in binary, so the clock meets 0.5 and 1.0 exactly.
    test::TestWorld world(0.25);
    ScreenshotSystem shots({{1.0, "late.png"}, {0.5, "b.png"}, {0.5, "a.png"}, {9.0, "never.png"}});
    world.engine().AddSystem(&shots);
    world.Step(1);  // 0.25 s
    EXPECT_TRUE(ScreenCapture::pending().empty());
    world.Step(1);  // 0.5 s: both, in the order given
    auto taken = ScreenCapture::TakePending();
    ASSERT_EQ(taken.size(), 2u);
    // Scheduled relative names are resolved against the working directory, not the data folder's
    // screenshots folder that CaptureScreenshot uses for them.
    EXPECT_EQ(taken.at(0).file, std::filesystem::absolute("b.png"));
    EXPECT_EQ(taken.at(1).file, std::filesystem::absolute("a.png"));
    // Two more steps reach 1.0 s, so only late.png is due.
    world.Step(2);
    ASSERT_EQ(ScreenCapture::TakePending().size(), 1u);
    shots.OnQuit();
    EXPECT_TRUE(world.log().Contains("Screenshot " + std::filesystem::absolute("never.png").string() +
                                     " not taken: the run ended before 9 s"));
    // The engine was given a pointer to a local that dies before the world does, so it is taken
    // out first.
    world.engine().RemoveSystem(&shots);
}

}  // namespace
}  // namespace gw
