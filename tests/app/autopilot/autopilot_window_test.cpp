// The built-in player in a real window (under Xvfb when it is installed, else SDL's off-screen video
// driver), playing level 0 and saving a screenshot at each finished task.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/game_process.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(AutopilotWindow, PlaysLevelZeroInAWindowAndSavesItsKeyMoments) {
    fs::path dir = test::FreshDir("autopilot_window");
    ASSERT_FALSE(dir.empty());
    fs::path shots = dir / "shots";
    std::string game = Quote(test::GameBinary().string()) +
                       " --autopilot --scene Gameplay --seed 3 --data-dir " + Quote((dir / "data").string()) +
                       " --autopilot-shots " + Quote(shots.string());
    const bool xvfb = std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
    std::string cmd = "env ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null ";
    cmd += xvfb ? "xvfb-run -a -s '-screen 0 1280x720x24' " + game
                : "DISPLAY=:0 SDL_VIDEODRIVER=offscreen " + game;
    cmd += " > " + Quote((dir / "out.txt").string()) + " 2>&1";
    int status = std::system(cmd.c_str());
    std::string output = test::ReadText(dir / "out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
    EXPECT_EQ(output.find("Renderer: running without a renderer"), std::string::npos) << "no window opened";
    EXPECT_NE(output.find("autopilot: 1/1 missions completed"), std::string::npos);

    // One picture per task of level 0 and one of the complete screen, each a real frame of the window.
    std::vector<fs::path> pngs;
    if (fs::exists(shots))
        for (const auto& e : fs::directory_iterator(shots))
            if (e.path().extension() == ".png") pngs.push_back(e.path());
    EXPECT_GE(pngs.size(), 5u);
    for (const fs::path& p : pngs) EXPECT_GT(fs::file_size(p), 10000u) << p;
    EXPECT_TRUE(fs::exists(shots / "05-level0-completed.png"));
    // Between the task shots: the level's first pop-up and the drive under way.
    EXPECT_TRUE(fs::exists(shots / "00b-level0-first-pop-up.png"));
    EXPECT_TRUE(fs::exists(shots / "00c-level0-driving.png"));
}

}  // namespace
}  // namespace gw
