// Every scene of the build, run by the game binary itself off-screen and captured at a landscape and a
// portrait phone size: the picture must come out at the asked size and show something, and the run must
// load its scene without a single hook failing.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_process.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

using test::FreshDir;
using test::GameBinary;
using test::ReadText;
using test::RunGame;

std::vector<std::string> BuildScenes() {
    std::ifstream in(fs::path(GW_SOURCE_DIR) / "assets" / "scenes" / "build.json");
    const nlohmann::json build = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (const auto& n : build.at("scenes")) names.push_back(n.get<std::string>());
    return names;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

bool LoadPng(const fs::path& file, Picture& picture, std::string& why) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        why = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    picture.width = w;
    picture.height = h;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    picture.rgb.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        picture.rgb[i] =
            std::uint32_t{pixels[i * 4]} << 16 | std::uint32_t{pixels[i * 4 + 1]} << 8 | pixels[i * 4 + 2];
    stbi_image_free(pixels);
    return true;
}

// How many colours the picture has, and what share of it the commonest one covers.
struct ColourSpread {
    std::size_t distinct = 0;
    double commonestShare = 1;
};
ColourSpread SpreadOf(const Picture& picture) {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t c : picture.rgb) ++counts[c];
    std::size_t most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    ColourSpread s;
    s.distinct = counts.size();
    if (!picture.rgb.empty())
        s.commonestShare = static_cast<double>(most) / static_cast<double>(picture.rgb.size());
    return s;
}

int FailuresSoFar() {
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

struct ScreenSize {
    int width;
    int height;
    std::string text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

struct SceneRun {
    std::string scene;
    ScreenSize size;
    bool gles = false;
    fs::path dir;
    std::future<test::GameRun> result;
};

TEST(SceneCapture, EveryBuildSceneRendersAtLandscapeAndPortraitPhoneSizes) {
    ASSERT_TRUE(fs::exists(GameBinary())) << GameBinary();
    const std::vector<std::string> scenes = BuildScenes();
    ASSERT_FALSE(scenes.empty());
    // Both sizes on desktop GL, and the phone's portrait one again on OpenGL ES, as the phone build draws it.
    const std::vector<std::pair<ScreenSize, bool>> sizes = {
        {{1280, 720}, false}, {{720, 1280}, false}, {{720, 1280}, true}};

    // One process per scene and size, all at once: each is a couple of seconds of mostly single-threaded
    // work, so together they take about as long as the slowest.
    std::vector<SceneRun> runs;
    for (const std::string& scene : scenes) {
        for (const auto& [size, gles] : sizes) {
            SceneRun run{scene, size, gles,
                         FreshDir("scene_capture_" + scene + "_" + size.text() + (gles ? "_gles" : "")), {}};
            ASSERT_FALSE(run.dir.empty()) << "no temporary folder";
            std::vector<std::string> args = {"--headless", "--scene",       scene,      "--seconds",
                                             "2.5",        "--screen-size", size.text()};
            if (gles) args.push_back("--gles");
            args.insert(args.end(),
                        {"--data-dir", (run.dir / "data").string(), "--log", (run.dir / "run.log").string()});
            args.insert(args.end(), {"--screenshot-at", "2:" + (run.dir / "shot.png").string()});
            run.result = std::async(std::launch::async, RunGame, args, run.dir);
            runs.push_back(std::move(run));
        }
    }

    for (SceneRun& run : runs) {
        SCOPED_TRACE(run.scene + " at " + run.size.text() + (run.gles ? " on OpenGL ES" : "") + " in " +
                     run.dir.string());
        const int failuresBefore = FailuresSoFar();
        const test::GameRun result = run.result.get();
        EXPECT_EQ(result.exitCode, 0) << result.output;

        const std::string log = ReadText(run.dir / "run.log");
        EXPECT_NE(log.find("Scene loaded: " + run.scene + "\n"), std::string::npos) << log;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            for (const char* fault : {"Exception in", "GL error", "Renderer: running without a renderer"})
                EXPECT_EQ(line.find(fault), std::string::npos) << line;

        Picture picture;
        std::string why;
        if (!LoadPng(run.dir / "shot.png", picture, why)) {
            ADD_FAILURE() << "no screenshot: " << why << "\n" << result.output;
            continue;
        }
        EXPECT_EQ(picture.width, run.size.width);
        EXPECT_EQ(picture.height, run.size.height);
        const ColourSpread spread = SpreadOf(picture);
        EXPECT_GE(spread.distinct, 16u) << "too few colours for a drawn scene";
        EXPECT_LT(spread.commonestShare, 0.99) << "one flat colour over nearly all of the screen";
        if (FailuresSoFar() == failuresBefore)
            fs::remove_all(run.dir);  // a failed run's files stay to look at
    }
}

// A screen size the game cannot use is refused up front, with a message that names the option, and no run.
TEST(SceneCapture, UnusableScreenSizesAreRefusedWithAClearMessage) {
    ASSERT_TRUE(fs::exists(GameBinary())) << GameBinary();
    const fs::path dir = FreshDir("screen_size_refused");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* size;
        const char* why;  // part of the message
    };
    const Case cases[] = {
        {"0x720", "at least 1"},
        {"1280x0", "at least 1"},
        {"-720x1280", "at least 1"},
        {"8193x720", "at most 8192"},
        {"720x99999999999999999999", "too large"},
        {"1280", "no WIDTHxHEIGHT pair"},
        {"x720", "no WIDTHxHEIGHT pair"},
        {"1280x", "no WIDTHxHEIGHT pair"},
        {"12.5x720", "not a whole number"},
        {"720x1280x2", "not a whole number"},
        {"wide x tall", "not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test::GameRun r = RunGame(
            {"--headless", "--data-dir", (dir / "data").string(), "--frames", "0", "--screen-size", c.size},
            dir);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("--screen-size"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.why), std::string::npos) << r.output;
    }
    // The largest accepted side still starts a run.
    test::GameRun ok = RunGame(
        {"--headless", "--data-dir", (dir / "data").string(), "--frames", "0", "--screen-size", "8192x16"},
        dir);
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace gw
