// The store as the running game uses it: writes go to a thread with its own connection, and every
// guarantee of the write-behind holds (within a second, everything at quit, failures retried, a kill keeps
// the last finished write whole).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/killed_child.h"
#include "platform/storage/player_state.h"
#include "platform/storage/player_state_system.h"
#include "support/needs.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::TempFolder;

class BackgroundWriteTest : public ::testing::Test {
protected:
    Clock::time_point now_{};
    TempFolder dir_;
    std::unique_ptr<PlayerState> store_ = PlayerState::Open(dir_ / PlayerState::kFileName);
    PlayerStateSystem system_{*store_, [this] { return now_; }, PlayerStateSystem::Writes::InBackground};

    int32_t OnDisk(const std::string& key) {
        return PlayerState::Open(dir_ / PlayerState::kFileName)->ReadInt(key);
    }
    // Frames of 1/60 s until the changes are handed to the writer; returns the time taken.
    Clock::duration RunUntilHandedOver(Clock::duration limit) {
        const auto start = now_;
        while (store_->HasPendingChanges() && now_ - start < limit) {
            now_ += 16667us;
            system_.OnBeginFrame();
        }
        return now_ - start;
    }
    void RenameTable(const char* from, const char* to) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / PlayerState::kFileName).c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 2000);
        std::string sql = std::string("ALTER TABLE ") + from + " RENAME TO " + to;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

TEST_F(BackgroundWriteTest, ChangesLeaveWithinTheSecondAndLandOnDisk) {
    system_.OnBeginFrame();
    store_->WriteInt("TotalCoins", 100);
    store_->WriteString("StoreBackScene", "MainMenu");
    auto took = RunUntilHandedOver(5s);
    EXPECT_FALSE(store_->HasPendingChanges());
    // Handed over early enough for the write itself to finish inside the second.
    EXPECT_LE(took, PlayerStateSystem::kWriteBehind - PlayerStateSystem::kWriteMargin + 16667us);
    store_->WaitForWrites();
    EXPECT_EQ(OnDisk("TotalCoins"), 100);
    EXPECT_EQ(PlayerState::Open(dir_ / PlayerState::kFileName)->ReadString("StoreBackScene"), "MainMenu");
    EXPECT_EQ(store_->ReadInt("TotalCoins"), 100);  // reads stay in memory
}

TEST_F(BackgroundWriteTest, SceneLoadsAndPausesHandOverAtOnceAndQuitWritesEverything) {
    store_->WriteInt("A", 1);
    Scene scene("Gameplay");
    system_.OnSceneLoaded(scene);
    EXPECT_FALSE(store_->HasPendingChanges());
    store_->WriteInt("A", 2);
    system_.OnPause();
    EXPECT_FALSE(store_->HasPendingChanges());
    for (int k = 0; k < 300; ++k) store_->WriteInt("Key" + std::to_string(k), k);
    store_->WriteInt("A", 3);
    system_.OnQuit();  // returns only once everything is on disk
    EXPECT_FALSE(store_->writing());
    auto reopened = PlayerState::Open(dir_ / PlayerState::kFileName);
    EXPECT_EQ(reopened->ReadInt("A"), 3);
    for (int k = 0; k < 300; ++k) ASSERT_EQ(reopened->ReadInt("Key" + std::to_string(k)), k);
}

// The writer fails (the table is gone behind its back): the keys count as changed again with their newest
// values, the failure is logged once, and the retry writes them once the file is usable again.
TEST_F(BackgroundWriteTest, FailedWriteIsLoggedOnceAndRetriedWithTheNewestValues) {
    store_->WriteInt("TotalCoins", 7);
    store_->Flush();
    RenameTable("player_state", "parked");
    LogCapture log;
    store_->WriteInt("TotalCoins", 8);
    system_.OnPause();
    store_->WaitForWrites();
    store_->WriteInt("TotalCoins", 9);  // changed again while the failed write was out
    for (int i = 0; i < 120; ++i) {
        now_ += 16667us;
        system_.OnBeginFrame();
        store_->WaitForWrites();
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("Player state not saved: "), std::string::npos) << log.lines()[0].text;
    EXPECT_FALSE(store_->saveProblem().empty());
    RenameTable("parked", "player_state");
    for (int i = 0;
         i < 60 * 40 && (store_->HasPendingChanges() || store_->writing() || !store_->saveProblem().empty());
         ++i) {
        now_ += 16667us;
        system_.OnBeginFrame();
        store_->WaitForWrites();
    }
    system_.OnBeginFrame();
    EXPECT_TRUE(store_->saveProblem().empty());
    EXPECT_EQ(OnDisk("TotalCoins"), 9);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Killed at any moment, the file holds the last finished write whole (never a mix with a later one), and
// nothing the writer had confirmed is lost.
TEST(BackgroundWriteKillTest, KilledProcessKeepsTheLastFinishedWrite) {
    GW_TEST_NEEDS(Fork);
    TempFolder dir;
    const auto file = dir / PlayerState::kFileName;
    constexpr int kKeys = 200;
    test::KilledChild killed;
    auto writer = [&](const test::ReportWrite& report) {
        auto store = PlayerState::Open(file);
        Clock::time_point now{};
        PlayerStateSystem system(
            *store, [&] { return now; }, PlayerStateSystem::Writes::InBackground);
        for (int32_t gen = 1;; ++gen) {
            for (int k = 0; k < kKeys; ++k) store->WriteInt("Key" + std::to_string(k), gen);
            now += 2s;
            system.OnBeginFrame();  // hands the generation over
            if (gen % 3 == 0) {
                store->WaitForWrites();
                report(gen);
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(test::KillWriterMidway(writer, 5, 2000, killed));
    const int32_t confirmed = killed.lastReported;

    LogCapture log;
    auto store = PlayerState::Open(file);
    EXPECT_TRUE(log.lines().empty());
    const int32_t gen = store->ReadInt("Key0");
    EXPECT_GE(gen, confirmed);
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(store->ReadInt("Key" + std::to_string(k)), gen) << k;
}

}  // namespace
}  // namespace gw
