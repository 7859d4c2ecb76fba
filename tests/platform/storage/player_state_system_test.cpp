/*
 * Checks when PlayerStateSystem moves changes from the store to its file, with a clock that the
 * tests move by hand instead of waiting. A frame is a step of now_ followed by OnBeginFrame, and
 * the result is read from HasPendingChanges or through a second store opened on the same file.
 * Failures are made by renaming the table over a separate SQLite connection and ended by renaming
 * it back. The last test uses the process-wide store in place of the fixture's own.
 */
#include "platform/storage/player_state_system.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The order of the members matters: the system refers to the store and reads now_, so both are
// built before it and destroyed after it, and the folder outlives the store that has a file in it.
class PlayerStateSystemTest : public ::testing::Test {
protected:
    Clock::time_point now_{};
    test::TempFolder dir_;
    std::unique_ptr<PlayerState> store_ = PlayerState::Open(dir_ / PlayerState::kFileName);
    PlayerStateSystem system_{*store_, [this] { return now_; }};

    // Frames of 1/60 s until the store is written; returns the time taken.
    Clock::duration RunUntilWritten(Clock::duration limit) {
        const auto start = now_;
        // The limit ends the loop if the write does not come. With nothing pending no frame runs
        // and the result is zero, which NoChangeNoWrite relies on.
        while (store_->HasPendingChanges() && now_ - start < limit) {
            now_ += std::chrono::microseconds(16667);
            system_.OnBeginFrame();
        }
        return now_ - start;
    }
};

TEST_F(PlayerStateSystemTest, ChangeIsWrittenWithinOneSecond) {
    system_.OnBeginFrame();
    store_->WriteInt("TotalCoins", 100);
    auto took = RunUntilWritten(5s);
    EXPECT_FALSE(store_->HasPendingChanges());
    EXPECT_LE(took, 1s);
    EXPECT_GE(took, 900ms);  // written behind, not at once
    EXPECT_EQ(PlayerState::Open(dir_ / PlayerState::kFileName)->ReadInt("TotalCoins"), 100);
}

TEST_F(PlayerStateSystemTest, ChangesAfterTheFirstShareItsDeadline) {
    system_.OnBeginFrame();
    store_->WriteInt("A", 1);
    for (int i = 0; i < 30; ++i) {  // half a second of further changes
        now_ += 16667us;
        system_.OnBeginFrame();
        store_->WriteInt("B", i);
    }
    EXPECT_TRUE(store_->HasPendingChanges());
    auto took = RunUntilWritten(5s);
    EXPECT_FALSE(store_->HasPendingChanges());
    // The 30 frames used up 500 ms of the second that began with A. Had each write of B started a
    // new second, this would take about twice as long.
    EXPECT_LE(took, 500ms + 16667us);
}

TEST_F(PlayerStateSystemTest, LongFramesStillMeetTheDeadline) {
    system_.OnBeginFrame();
    store_->WriteInt("A", 1);
    now_ += 400ms;
    system_.OnBeginFrame();
    // At 400 ms another frame of that length would end at 800 ms, still in time, so the write can
    // wait.
    EXPECT_TRUE(store_->HasPendingChanges());
    now_ += 400ms;  // the next 400 ms frame would end past the second
    system_.OnBeginFrame();
    EXPECT_FALSE(store_->HasPendingChanges());
}

TEST_F(PlayerStateSystemTest, NoChangeNoWrite) {
    auto took = RunUntilWritten(3s);
    EXPECT_EQ(took, Clock::duration::zero());
}

TEST_F(PlayerStateSystemTest, PauseSceneLoadAndQuitWriteAtOnce) {
    store_->WriteInt("A", 1);
    system_.OnPause();
    EXPECT_FALSE(store_->HasPendingChanges());

    store_->WriteInt("A", 2);
    Scene scene("Gameplay");
    system_.OnSceneLoaded(scene);
    EXPECT_FALSE(store_->HasPendingChanges());

    store_->WriteInt("A", 3);
    system_.OnQuit();
    EXPECT_FALSE(store_->HasPendingChanges());
    EXPECT_EQ(PlayerState::Open(dir_ / PlayerState::kFileName)->ReadInt("A"), 3);
}

// The file lost its table behind the store's back: the write fails whole, nothing is lost, and it is tried
// again later.
TEST_F(PlayerStateSystemTest, FailedWriteIsLoggedAndKeptForLater) {
    store_->WriteInt("TotalCoins", 7);
    store_->Flush();
    store_->WriteInt("TotalCoins", 8);
    store_->WriteInt("TotalDiamonds", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / PlayerState::kFileName).c_str(), &db), SQLITE_OK);
    // With its table renamed the file is still a sound database, but the store's statements fail.
    // The old rows stay in the parked table and return with the name.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE player_state RENAME TO parked", nullptr, nullptr, nullptr),
              SQLITE_OK);

    LogCapture log;
    system_.OnPause();
    EXPECT_TRUE(store_->HasPendingChanges());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("Player state not saved: "), std::string::npos) << log.lines()[0].text;

    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE parked RENAME TO player_state", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The failed write did not touch the value in memory, so the game goes on with 8, not the 7 on
    // disk.
    EXPECT_EQ(store_->ReadInt("TotalCoins"), 8);
    RunUntilWritten(2s);
    EXPECT_FALSE(store_->HasPendingChanges());
    auto reopened = PlayerState::Open(dir_ / PlayerState::kFileName);
    EXPECT_EQ(reopened->ReadInt("TotalCoins"), 8);
    EXPECT_EQ(reopened->ReadInt("TotalDiamonds"), 3);
}

// A write that keeps failing the same way (a full disk) is logged once and retried less and less often.
TEST_F(PlayerStateSystemTest, RepeatedFailureIsLoggedOnceAndBacksOff) {
    store_->WriteInt("TotalCoins", 7);
    store_->Flush();
    store_->WriteInt("TotalCoins", 8);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / PlayerState::kFileName).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE player_state RENAME TO parked", nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogCapture log;
    // 2400 frames of 16.667 ms make 40 s, long enough for several retries that fail alike and
    // still add no second line to the log.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        now_ += std::chrono::microseconds(16667);
        system_.OnBeginFrame();
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("Player state not saved: "), std::string::npos);
    EXPECT_TRUE(store_->HasPendingChanges());
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE parked RENAME TO player_state", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Retries at 1, 2, 4, 8, 16 s after the first failure: the next comes within 30 s.
    RunUntilWritten(31s);
    EXPECT_FALSE(store_->HasPendingChanges());
    // A write that succeeds also clears the problem kept from the earlier failures.
    EXPECT_TRUE(store_->saveProblem().empty());
}

TEST(PlayerStateSystemSharedTest, ServesTheProcessWideStore) {
    test::TempFolder dir;
    PlayerState::OpenShared(dir.path());
    // Built without arguments, the system serves the shared store, so that store is opened first.
    PlayerStateSystem system;
    PlayerState::SetInt("TotalCoins", 42);
    system.OnPause();
    EXPECT_FALSE(PlayerState::Shared().HasPendingChanges());
    // Drops the shared store while its folder still exists, and keeps its values from later tests
    // in the process.
    PlayerState::SetShared(nullptr);
}

}  // namespace
}  // namespace gw
