// The log file stays small beside the player's progress: it rotates to one older file, folds a line that
// comes back frame after frame into one line with a count, and is not written while the disk is short.
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_process.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// The texts of a log file's lines, without the time and level in front.
std::vector<std::string> Texts(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("] ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return out;
}

class LogFileTest : public ::testing::Test {
protected:
    LogFileTest() : dir(test::FreshDir("log")), file(dir / "log.txt") { log::SetConsole(false); }
    ~LogFileTest() override {
        log::CloseFile();
        log::SetConsole(true);
        fs::remove_all(dir);
    }
    fs::path dir;
    fs::path file;
};

TEST_F(LogFileTest, ARepeatedLineIsWrittenOnceWithItsCountAndCapturesStillSeeEveryLine) {
    log::OpenFile(file.string(), {.rotateBytes = 1 << 20, .keepFreeBytes = 0});
    LogCapture capture;
    log::Info("Scene loaded: Gameplay");
    // A probe every frame, between lines that change every frame.
    for (int frame = 0; frame < 500; ++frame) {
        log::Info("Found an object: Flatbed");
        log::Info("camera distance: {}", 160 + frame);
        if (frame % 3 == 0) log::Info("Found an object: DigArea");
    }
    log::Error("Out 2");
    log::Error("Out 2");
    log::Info("Scene loaded: MainMenu");
    log::CloseFile();
    EXPECT_EQ(capture.Count("Found an object: Flatbed"), 500);

    const std::vector<std::string> lines = Texts(file);
    auto count = [&](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    EXPECT_EQ(count("Found an object: Flatbed"), 1);
    EXPECT_EQ(count("Found an object: Flatbed (repeated 499 more times)"), 1);
    EXPECT_EQ(count("Found an object: DigArea"), 1);
    EXPECT_EQ(count("Found an object: DigArea (repeated 166 more times)"), 1);
    EXPECT_EQ(count("camera distance: 659"), 1);  // lines that differ are all kept
    EXPECT_EQ(count("Out 2"), 1);
    EXPECT_EQ(count("Out 2 (repeated 1 more time)"), 1);
    EXPECT_EQ(lines.front(), "Scene loaded: Gameplay");
    EXPECT_EQ(lines.size(), 1 + 1 + 1 + 500 + 1 + 1 + 1 + 1 + 1u) << "each fold ends in one count line";
    // A line coming back only after many others is written again.
    EXPECT_EQ(count("Scene loaded: MainMenu"), 1);
}

TEST_F(LogFileTest, PastItsSizeTheFileBecomesTheOlderOneAndOnlyOneIsKept) {
    log::OpenFile(file.string(), {.rotateBytes = 8192, .keepFreeBytes = 0});
    for (int i = 0; i < 2000; ++i) log::Info("line {}", i);
    log::CloseFile();
    EXPECT_LE(fs::file_size(file), 8192u);
    const fs::path older = dir / "log.1.txt";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(older), 8192u);
    EXPECT_EQ(Texts(file).back(), "line 1999");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    // The newest lines run on from the older file into the current one.
    const auto before = Texts(older);
    const auto now = Texts(file);
    EXPECT_EQ(before.back(), "line " + std::to_string(1999 - static_cast<int>(now.size())));
}

// An older version's log never rotated: only its last part is kept, as the older file.
TEST_F(LogFileTest, AHugeFileOfAnOlderVersionKeepsOnlyItsLastPart) {
    {
        std::ofstream out(file);
        for (int i = 0; i < 100000; ++i) out << "2027-01-01 00:00:00.000 [info] old line " << i << "\n";
    }
    ASSERT_GT(fs::file_size(file), 1u << 20);
    log::OpenFile(file.string(), {.rotateBytes = 64 * 1024, .keepFreeBytes = 0});
    log::Info("new run");
    log::CloseFile();
    EXPECT_EQ(Texts(file), std::vector<std::string>{"new run"});
    const auto older = Texts(dir / "log.1.txt");
    EXPECT_LE(fs::file_size(dir / "log.1.txt"), 32u * 1024);
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(older.back(), "old line 99999");
    EXPECT_EQ(older.front().rfind("old line ", 0), 0u) << "starts on a whole line";
}

// The store needs the space more than the log does: short of it, nothing is written, and the console says
// so once.
TEST_F(LogFileTest, NothingIsWrittenWhileTheDiskIsShortOfSpace) {
    log::OpenFile(file.string(), {.rotateBytes = 1 << 20, .keepFreeBytes = UINT64_MAX / 4});
    LogCapture capture;
    for (int i = 0; i < 1000; ++i) log::Info("line {}", i);
    log::CloseFile();
    EXPECT_EQ(fs::exists(file) ? fs::file_size(file) : 0u, 0u);
    EXPECT_EQ(capture.Count("line 999"), 1);
}

TEST(LogFiles, TheOlderFileSitsBesideTheLog) {
    EXPECT_EQ(log::OlderFile("/data/log.txt"), "/data/log.1.txt");
    EXPECT_EQ(log::OlderFile("/data/run"), "/data/run.1");
    EXPECT_EQ(log::OlderFile("run.log"), "run.1.log");
}

}  // namespace
}  // namespace gw
