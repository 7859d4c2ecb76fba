/*
 * Checks which addresses may be opened and how they are handed to an external opener program.
 * Headless runs only log the address, so the tests that start a real process turn headless off and
 * name their own opener. The opener and the RunConfig are global; those tests put xdg-open and a
 * default config back at their end.
 */
#include "platform/net/open_url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "support/needs.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

TEST(OpenUrl, AcceptsOnlyWebAndMarketAddresses) {
    struct Case {
        const char* address;
        bool ok;
    };
    // The scheme is matched without regard to case, and needs something after it: "https:" and
    // "market:" alone are refused. Spaces, line breaks and a leading dash are refused too, since
    // the address becomes a command argument and a dash could be read as an option.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"market://details?id=com.example.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://x", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://x", false},
        {"", false},
        {"https:", false},
        {"market:", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.address), c.ok) << c.address;
}

TEST(OpenUrl, HeadlessRunsOnlyLogAndRefusalsAreLogged) {
    RunConfig cfg;
    cfg.headless = true;
    RunConfig::SetCurrent(cfg);
    LogCapture log;
    // Logging counts as success here, so a headless caller sees true although no program was
    // started; a refused address still gives false.
    EXPECT_TRUE(OpenUrl("https://example.com/store"));
    EXPECT_TRUE(log.Contains("Open address (headless): https://example.com/store"));
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains("Refused to open address: file:///etc/passwd"));
}

TEST(OpenUrl, TheOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
    GW_TEST_NEEDS(PosixSpawn);
    const test::TempFolder temp;
    const fs::path& dir = temp.path();
    const fs::path script = dir / "opener.sh";
    const fs::path record = dir / "args.txt";
    const fs::path injected = dir / "injected";
    const std::string kEnd = "--end of arguments--";
    {
        // The inner block closes the stream, so the script is complete on disk before it is run.
        std::ofstream out(script);
        // The end line says the opener has written everything, so the test never reads half a file.
        out << "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo '" << kEnd << "'; } > '"
            << record.string() << "'\n";
    }
    // The opener is started directly through its #! line, which needs the execute permission.
    fs::permissions(script, fs::perms::owner_all);
    RunConfig cfg;
    cfg.headless = false;
    RunConfig::SetCurrent(cfg);
    SetUrlOpener(script.string());

    // Shell syntax inside the address must reach the opener untouched and run nothing.
    const std::string address = "https://example.com/?q=1;touch${IFS}" + injected.string() + "&x=$(id)|`id`";
    EXPECT_TRUE(OpenUrl(address));
    std::vector<std::string> lines;
    // The opener runs on its own, so the record is read afresh every 10 ms, for about 10 s at
    // most, until its last line is the end marker.
    for (int i = 0; i < 1000 && (lines.empty() || lines.back() != kEnd); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lines.clear();
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kEnd);
    lines.pop_back();
    // With the marker removed, one line means one argument: an address split into words would give
    // several.
    EXPECT_EQ(lines, std::vector<std::string>{address});
    EXPECT_FALSE(fs::exists(injected));

    SetUrlOpener("xdg-open");
    RunConfig::SetCurrent(RunConfig{});
}

TEST(OpenUrl, MissingOpenerIsReportedNotFatal) {
    GW_TEST_NEEDS(PosixSpawn);
    RunConfig cfg;
    cfg.headless = false;
    RunConfig::SetCurrent(cfg);
    // Headless has to be off, or OpenUrl would log the address and return true without trying this
    // path.
    SetUrlOpener("/nonexistent/opener");
    LogCapture log;
    EXPECT_FALSE(OpenUrl("https://example.com"));
    EXPECT_TRUE(log.ContainsPart("Could not start /nonexistent/opener"));
    SetUrlOpener("xdg-open");
    RunConfig::SetCurrent(RunConfig{});
}

}  // namespace
}  // namespace gw
