#pragma once
// The engine's command line. These are options of the runner, not settings of the game.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/run_config.h"

namespace gw {

struct RunnerOptions {
    bool headless = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    std::optional<std::string> scene;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<std::string> inputFile;
    std::vector<ScreenshotRequest> screenshots;
    bool autopilot = false;
    // --autopilot-shots DIR: the autopilot saves a screenshot here at each finished task and level.
    std::optional<std::string> autopilotShots;
    std::optional<std::uint64_t> seed;
    std::optional<DateTime> now;
    std::optional<std::string> logFile;
    // --screen-size WxH: the window's first size, and the size headless screenshots are drawn at.
    std::optional<int> screenWidth;
    std::optional<int> screenHeight;
    // --quality low|high: the graphics quality for this run only; the stored setting is left as it is.
    std::optional<bool> highQuality;
    // --time-of-day H (0 to 24): every scene's sky starts at this hour; the game's clock runs on from it.
    std::optional<float> timeOfDay;
    // --gles: draw through an OpenGL ES 3.0 context instead of desktop OpenGL 3.3, as the phone build does.
    bool gles = false;
    // --unpaced: drawn frames follow one another as fast as they are made (no vsync, no 60 Hz pace), so the
    // frame times the run reports at its end are the frame's own cost.
    bool unpaced = false;
    bool help = false;

    // Throws std::invalid_argument with a message naming the bad option.
    static RunnerOptions Parse(const std::vector<std::string>& args);
    static const char* Usage();

    static constexpr int kMaxScreenSide = 8192;
};

}  // namespace gw
