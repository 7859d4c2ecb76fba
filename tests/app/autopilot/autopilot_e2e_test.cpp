// The built-in player from a fresh data folder, headless, through the menus and all six missions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/game_process.h"

namespace gw {
namespace {

std::vector<std::string> AutopilotLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("autopilot: ", 0) == 0) lines.push_back(line);
    return lines;
}

// "autopilot: N/N missions completed in G s of game time (W s wall)", with numbers for G and W.
bool IsSummary(const std::string& line, int missions) {
    const std::string head =
        "autopilot: " + std::to_string(missions) + "/" + std::to_string(missions) + " missions completed in ";
    if (line.rfind(head, 0) != 0) return false;
    double game = 0, wall = 0;
    int end = 0;
    return std::sscanf(line.c_str() + head.size(), "%lf s of game time (%lf s wall)%n", &game, &wall, &end) ==
               2 &&
           end > 0 && line.c_str()[head.size() + end] == '\0' && game > 0 && wall >= 0;
}

test::GameRun Autopilot(const std::string& name, std::vector<std::string> extra = {}) {
    std::filesystem::path dir = test::FreshDir(name);
    std::vector<std::string> args = {"--headless", "--autopilot", "--seed",
                                     "7",          "--data-dir",  (dir / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::RunGame(args, dir);
}

TEST(AutopilotE2e, CompletesAllSixMissionsFromAFreshDataFolder) {
    test::GameRun run = Autopilot("autopilot_all");
    std::vector<std::string> lines = AutopilotLines(run.output);
    ASSERT_FALSE(lines.empty()) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_EQ(run.exitCode, 0) << lines.back();
    EXPECT_TRUE(IsSummary(lines.back(), 6)) << lines.back();
}

// Started in the gameplay scene it plays the stored level once; with a seed two runs say the same (the wall
// time aside).
TEST(AutopilotE2e, PlaysTheStoredLevelOnceAndRepeatsItselfWithASeed) {
    auto withoutWall = [](std::vector<std::string> lines) {
        for (std::string& l : lines)
            if (auto at = l.rfind(" s wall)"); at != std::string::npos) l.erase(l.rfind('(', at));
        return lines;
    };
    test::GameRun first = Autopilot("autopilot_level_a", {"--scene", "Gameplay"});
    test::GameRun second = Autopilot("autopilot_level_b", {"--scene", "Gameplay"});
    std::vector<std::string> lines = AutopilotLines(first.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(first.exitCode, 0) << lines.back();
    EXPECT_NE(lines.back().find("autopilot: 1/1 missions completed in "), std::string::npos) << lines.back();
    EXPECT_NE(first.output.find("autopilot: level 0 completed ("), std::string::npos);
    EXPECT_EQ(withoutWall(lines), withoutWall(AutopilotLines(second.output)));
}

// A run cut short says where it was and fails.
TEST(AutopilotE2e, ARunCutShortFailsAndSaysWhere) {
    test::GameRun run = Autopilot("autopilot_short", {"--seconds", "20"});
    std::vector<std::string> lines = AutopilotLines(run.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(lines.at(lines.size() - 2).find("autopilot: stopped before the end, in "), std::string::npos);
    EXPECT_NE(lines.back().find("autopilot: 0/6 missions completed in "), std::string::npos) << lines.back();
}

// Nothing to do in a loading scene with no target: after the bounded game time the run is stuck, says where
// and for how long, and fails.
TEST(AutopilotE2e, NoProgressForTheBoundedTimeIsStuck) {
    test::GameRun run = Autopilot("autopilot_stuck", {"--scene", "GameLoading"});
    std::vector<std::string> lines = AutopilotLines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lines.at(lines.size() - 2).rfind("autopilot: stuck in scene GameLoading", 0), 0u)
        << lines.at(0);
    EXPECT_NE(lines.at(lines.size() - 2).find("no progress for 240.0 s of game time"), std::string::npos);
    EXPECT_NE(lines.back().find("autopilot: 0/6 missions completed in 240.0 s of game time"),
              std::string::npos);
}

// A back key pressed under it (here from an input file) opens the exit dialog; the player closes it with the
// back key again and plays on.
TEST(AutopilotE2e, AnExitDialogItDidNotAskForIsClosedWithTheBackKey) {
    std::filesystem::path dir = test::FreshDir("autopilot_escape");
    std::ofstream(dir / "escape.jsonl") << "{\"t\": 20, \"key\": \"Escape\"}\n";
    test::GameRun run =
        test::RunGame({"--headless", "--autopilot", "--seed", "7", "--scene", "Gameplay", "--data-dir",
                       (dir / "data").string(), "--input", (dir / "escape.jsonl").string()},
                      dir);
    std::vector<std::string> lines = AutopilotLines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(run.exitCode, 0) << lines.back();
    EXPECT_NE(run.output.find("Instantiating Exit Dialogue"), std::string::npos);
    EXPECT_NE(run.output.find("Destroy Exit Dialogue"), std::string::npos);
}

// With an ad settings copy that announces the privacy and information notices, both open over the main menu;
// the player closes them, claims the daily reward and gets into the first level.
TEST(AutopilotE2e, ClosesTheStartUpNoticesOnItsWayToTheFirstLevel) {
    std::filesystem::path dir = test::FreshDir("autopilot_notices");
    std::filesystem::create_directories(dir / "data");
    std::filesystem::copy_file(std::filesystem::path(GW_SOURCE_DIR) / "server" / "advertisement_settings" /
                                   "Default_GroundworksGames.xml",
                               dir / "data" / "com.groundworksgames.constructionsite.xml");
    test::GameRun run = test::RunGame({"--headless", "--autopilot", "--seed", "7", "--data-dir",
                                       (dir / "data").string(), "--seconds", "60"},
                                      dir);
    EXPECT_NE(run.output.find("Pop-up shown: PrivacyDialogue"), std::string::npos);
    EXPECT_NE(run.output.find("Pop-up shown: InformationDialogue"), std::string::npos);
    EXPECT_NE(run.output.find("autopilot: claimed the daily reward"), std::string::npos);
    EXPECT_NE(run.output.find("Scene loaded: Gameplay"), std::string::npos);
    EXPECT_NE(run.output.find("autopilot: level 0: drove the route"), std::string::npos);
}

}  // namespace
}  // namespace gw
