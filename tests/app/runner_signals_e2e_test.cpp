// The game ends in order on SIGTERM, SIGINT and SIGHUP: the frame loop stops, the store makes its final
// write, and the exit status is 0.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/storage/player_state.h"
#include "support/game_process.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

TEST(RunnerSignals, EachQuitSignalEndsTheGameInOrderWithTheFinalWrite) {
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(c.name);
        const fs::path dir = FreshDir("signal");
        ASSERT_FALSE(dir.empty());
        // Long enough that only the signal ends it.
        GameChild game = StartGame({"--headless", "--data-dir", dir.string(), "--scene", "MainMenu", "--seconds",
                                    "100000"},
                                   dir);
        ASSERT_GT(game.pid, 0);
        // The launch check writes its keys in the scene's first frame; the signal comes right after, most
        // often before the write behind.
        ASSERT_TRUE(WaitForOutput(game, "Scene loaded: MainMenu", 120)) << ReadText(game.output);
        ASSERT_EQ(::kill(game.pid, c.signal), 0);
        EXPECT_EQ(WaitForExit(game, 120), 0) << ReadText(game.output);
        const std::string output = ReadText(game.output);
        EXPECT_NE(output.find(std::string("Quit on ") + c.name), std::string::npos) << output;
        auto store = PlayerState::Open(dir / PlayerState::kFileName);
        EXPECT_EQ(store->ReadInt("LaunchedCount"), 1);
        EXPECT_FALSE(store->ReadString("LastLaunchTime").empty());
        store.reset();
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace gw::test
