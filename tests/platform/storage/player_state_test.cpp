/*
 * Checks PlayerState, a typed key-value store held in memory and written to an SQLite file on
 * Flush or on closing. The tests write through one store, then look at the file with a raw SQLite
 * connection or a newly opened store, so that values in memory cannot hide a missing write.
 * Further groups damage or replace the file before opening it, kill a writing child process, count
 * disk syncs, and lock the file. LogCapture shows what the player's log would say in each case.
 * Tests that open the shared store drop it again with SetShared(nullptr) before they end.
 */
#include "platform/storage/player_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/killed_child.h"
#include "support/needs.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::unique_ptr<PlayerState> OpenIn(const TempFolder& dir) {
    return PlayerState::Open(dir / PlayerState::kFileName);
}

// Reads a value straight from the file, as another process would see it.
std::string RawValue(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Type and value are joined into one text, so the integer 5 comes out as "0:5". The query
    // names the columns itself and does not go through PlayerState.
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT type || ':' || value FROM player_state WHERE key = ?", -1, &st,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string out = "absent";
    if (sqlite3_step(st) == SQLITE_ROW) {
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // here.
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The ASSERT macros return from the function they stand in, which is why this one returns void.
void Exec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Binary mode keeps the bytes as they are, since the results are compared byte for byte. A file
// that cannot be opened reads as empty.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PlayerStateTest, FreshStoreReadsAbsentValues) {
    TempFolder dir;
    // The same checks run on a store without a file and on one with a new file, as both must treat
    // absent keys alike.
    std::unique_ptr<PlayerState> stores[] = {PlayerState::InMemory(), OpenIn(dir)};
    for (auto& store : stores) {
        EXPECT_EQ(store->ReadInt("TotalCoins"), 0);
        EXPECT_EQ(store->ReadInt("TotalDiamonds"), 0);
        EXPECT_EQ(store->ReadInt("Product3"), 0);
        EXPECT_EQ(store->ReadFloat("MainColorR"), 0.0f);
        EXPECT_EQ(store->ReadString("LastSavedTime"), "");
        EXPECT_FALSE(store->HasKey("TotalCoins"));
        EXPECT_EQ(store->size(), 0u);
    }
}

TEST(PlayerStateTest, KeysAreCaseSensitive) {
    auto store = PlayerState::InMemory();
    store->WriteInt("TotalCoins", 500);
    store->WriteInt("totalcoins", 7);
    EXPECT_EQ(store->ReadInt("TotalCoins"), 500);
    EXPECT_EQ(store->ReadInt("totalcoins"), 7);
    EXPECT_EQ(store->ReadInt("TOTALCOINS"), 0);
}

TEST(PlayerStateTest, ProductIdTwelveKeepsItsCountUnderProduct12) {
    TempFolder dir;
    // The temporary store is destroyed at the end of this statement, and closing it writes the
    // value without a call to Flush.
    OpenIn(dir)->WriteInt("Product" + std::to_string(12), 3);
    auto store = OpenIn(dir);
    EXPECT_EQ(store->ReadInt("Product12"), 3);
    // The shorter names must stay absent: a key is matched whole, not by its beginning.
    EXPECT_FALSE(store->HasKey("Product1"));
    EXPECT_FALSE(store->HasKey("Product"));
}

TEST(PlayerStateTest, ValuesSurviveCloseAndReopen) {
    TempFolder dir;
    // The length is given because the literal would otherwise end at its inner zero byte. The same
    // three bytes serve as key and value, so both must be stored by length.
    const std::string withNul("a\0b", 3);
    {
        auto store = OpenIn(dir);
        store->WriteInt("TotalCoins", 10500);
        store->WriteInt("DailyRewardToShowNow", -1);
        store->WriteInt("Min", std::numeric_limits<int32_t>::min());
        store->WriteInt("Zero", 0);
        store->WriteFloat("MainColorR", 0.1f);
        // The smallest positive float becomes 0 if any step on the way to the file and back rounds
        // it away.
        store->WriteFloat("Tiny", std::numeric_limits<float>::denorm_min());
        store->WriteString("LastSavedTime", "03/05/2024 07:08:09");
        store->WriteString("Empty", "");
        store->WriteString("Unicode", "Baggerfahrer \xC3\xBC \xE2\x9C\x93");
        store->WriteString(withNul, withNul);
        store->Flush();
    }
    auto store = OpenIn(dir);
    EXPECT_EQ(store->ReadInt("TotalCoins"), 10500);
    EXPECT_EQ(store->ReadInt("DailyRewardToShowNow"), -1);
    EXPECT_EQ(store->ReadInt("Min"), std::numeric_limits<int32_t>::min());
    // A stored zero is not the same as an absent key, though ReadInt gives 0 for both; HasKey
    // tells them apart.
    EXPECT_TRUE(store->HasKey("Zero"));
    EXPECT_EQ(store->ReadFloat("MainColorR"), 0.1f);  // bit-exact, not a double rounding of it
    EXPECT_EQ(store->ReadFloat("Tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store->ReadString("LastSavedTime"), "03/05/2024 07:08:09");
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_EQ(store->ReadString("Unicode"), "Baggerfahrer \xC3\xBC \xE2\x9C\x93");
    EXPECT_EQ(store->ReadString(withNul), withNul);
    // Ten keys were written, the empty text and the key with the zero byte among them, and none
    // was merged or dropped.
    EXPECT_EQ(store->size(), 10u);
}

TEST(PlayerStateTest, FileHoldsTheDocumentedSchema) {
    TempFolder dir;
    {
        auto store = OpenIn(dir);
        store->WriteInt("TotalCoins", 5);
        store->WriteFloat("MainColorA", 0.5f);
        store->WriteString("StoreBackScene", "MainMenu");
    }
    const fs::path file = dir / PlayerState::kFileName;
    // The number before the colon is the type column: 0 for an integer, 1 for a float, 2 for a
    // text. These codes are in players' files, so changing one would make existing saves
    // unreadable.
    EXPECT_EQ(RawValue(file, "TotalCoins"), "0:5");
    // 0.5 has an exact binary form, so its text is short and the same everywhere; 0.1f would show
    // a long tail of digits.
    EXPECT_EQ(RawValue(file, "MainColorA"), "1:0.5");
    EXPECT_EQ(RawValue(file, "StoreBackScene"), "2:MainMenu");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'player_state'", -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite keeps the statement as it was written, so even a change of spacing fails here.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                 "CREATE TABLE player_state(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(PlayerStateTest, WriteOfAnotherTypeReplacesTheValue) {
    TempFolder dir;
    {
        auto store = OpenIn(dir);
        store->WriteInt("Key", 4);
        // Puts the integer row into the file first, so the later write has to replace both its
        // type and its value.
        store->Flush();
        store->WriteString("Key", "four");
        EXPECT_EQ(store->ReadString("Key"), "four");
        EXPECT_EQ(store->ReadInt("Key"), 0);  // a read of another type sees the absent value
    }
    auto store = OpenIn(dir);
    EXPECT_EQ(store->ReadString("Key"), "four");
    EXPECT_EQ(store->ReadInt("Key"), 0);
    EXPECT_EQ(store->ReadFloat("Key"), 0.0f);
}

TEST(PlayerStateTest, WritesStayInMemoryUntilFlush) {
    TempFolder dir;
    auto store = OpenIn(dir);
    const fs::path file = dir / PlayerState::kFileName;
    store->WriteInt("TotalCoins", 100);
    EXPECT_TRUE(store->HasPendingChanges());
    // RawValue opens a connection of its own, so it sees what is committed and not what the store
    // holds in memory.
    EXPECT_EQ(RawValue(file, "TotalCoins"), "absent");
    store->Flush();
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(RawValue(file, "TotalCoins"), "0:100");
}

TEST(PlayerStateTest, FlushWritesOnlyTheChangedKeys) {
    TempFolder dir;
    auto store = OpenIn(dir);
    const fs::path file = dir / PlayerState::kFileName;
    store->WriteInt("A", 1);
    store->WriteInt("B", 1);
    store->Flush();
    // Behind the store's back, so a rewrite of A would show.
    Exec(file, "UPDATE player_state SET value = 99 WHERE key = 'A'");
    store->WriteInt("B", 2);
    store->WriteInt("A", 1);  // the value it already holds: not a change
    store->Flush();
    // The 99 put in by hand is still there, so the flush left row A alone; a rewrite of every key
    // would have brought back 1.
    EXPECT_EQ(RawValue(file, "A"), "0:99");
    EXPECT_EQ(RawValue(file, "B"), "0:2");
}

TEST(PlayerStateTest, RewritingTheSameValueIsNoChange) {
    auto store = PlayerState::InMemory();
    store->WriteInt("HasHandPickedUp", 0);
    store->WriteFloat("MainColorR", 0.25f);
    store->WriteString("StoreBackScene", "MainMenu");
    // A store in memory has no file, but Flush still settles its changes, which gives the writes
    // below a starting point with nothing pending.
    store->Flush();
    store->WriteInt("HasHandPickedUp", 0);
    store->WriteFloat("MainColorR", 0.25f);
    store->WriteString("StoreBackScene", "MainMenu");
    EXPECT_FALSE(store->HasPendingChanges());
    // The held value is 0.25, so a change is pending after these two writes, although -0.0f and
    // 0.0f compare equal.
    store->WriteFloat("MainColorR", -0.0f);
    store->WriteFloat("MainColorR", 0.0f);
    EXPECT_TRUE(store->HasPendingChanges());
}

// A crash at any moment leaves the last committed flush: whole, never mixed with a later half-written one.
TEST(PlayerStateTest, KilledProcessLeavesTheFlushedValues) {
    GW_TEST_NEEDS(Fork);
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    constexpr int kKeys = 200;
    test::KilledChild killed;
    auto writer = [&](const test::ReportWrite& report) {
        // The store is opened inside the writer, which runs in the child, because an SQLite
        // connection must not be carried across a fork.
        auto store = PlayerState::Open(file);
        // The loop has no end of its own; the parent's kill stops it.
        for (int32_t gen = 1;; ++gen) {
            for (int k = 0; k < kKeys; ++k) {
                store->WriteInt("Key" + std::to_string(k), gen);
            }
            store->WriteString("Generation", std::to_string(gen));
            store->Flush();
            // The report follows the flush, so a number that reaches the parent stands for a
            // committed generation.
            report(gen);
            store->WriteInt("AfterFlush", gen);  // goes out with the next flush
        }
    };
    // 3 ms after the fifth report: into the middle of a later flush, most likely.
    ASSERT_NO_FATAL_FAILURE(test::KillWriterMidway(writer, 5, 3000, killed));
    // Death by a signal shows that the child was still writing when it was killed and had not left
    // through one of its own exits.
    ASSERT_TRUE(WIFSIGNALED(killed.status));
    const int32_t flushed = killed.lastReported;

    LogCapture log;
    auto store = PlayerState::Open(file);
    // A transaction cut off by the kill is undone by SQLite when the file is next opened, so it
    // must not be reported as damage.
    EXPECT_TRUE(log.lines().empty());
    const int32_t gen = store->ReadInt("Key0");
    // The file may be ahead of the last report read: the child goes on flushing during the pause,
    // and a flush can be committed before its report is sent.
    EXPECT_GE(gen, flushed);
    EXPECT_EQ(store->ReadString("Generation"), std::to_string(gen));
    for (int k = 0; k < kKeys; ++k) {
        ASSERT_EQ(store->ReadInt("Key" + std::to_string(k)), gen) << k;
    }
    // Written after flush gen-1, so part of flush gen; the one written after flush gen died with the child.
    EXPECT_EQ(store->ReadInt("AfterFlush"), gen - 1);
}

// Opens a store on a file it cannot use and checks the whole outcome: an empty store, one error in
// the log, the old file under a new name with its bytes unchanged, and a new file that keeps what
// is written. The caller reads originalBytes before the call, since opening moves the file.
void ExpectMovedAsideAndFresh(const TempFolder& dir, const std::string& originalBytes) {
    const fs::path file = dir / PlayerState::kFileName;
    LogCapture log;
    auto store = PlayerState::Open(file);
    EXPECT_EQ(store->size(), 0u);
    EXPECT_EQ(store->ReadInt("TotalCoins"), 0);

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("Player state store " + file.string() + " is damaged"),
              std::string::npos)
        << log.lines()[0].text;

    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        // rfind with position 0 tests whether the name starts with the prefix. The -wal and -shm
        // files that SQLite keeps beside a database may move along with it and are not counted.
        if (name.rfind("player_state.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            ++aside;
            EXPECT_TRUE(ReadAll(e.path()) == originalBytes)
                << "the file was changed before it was moved aside";
            EXPECT_NE(log.lines()[0].text.find(e.path().string()), std::string::npos);
        }
    }
    EXPECT_EQ(aside, 1);

    // The fresh store works and lasts.
    store->WriteInt("TotalCoins", 5);
    // Closing writes the 5, so the store opened on the next line has to find it in the file.
    store.reset();
    EXPECT_EQ(PlayerState::Open(file)->ReadInt("TotalCoins"), 5);
}

TEST(PlayerStateTest, GarbageFileIsMovedAside) {
    TempFolder dir;
    std::string garbage;
    for (int i = 0; i < 5000; ++i) {
        // The formula gives the same bytes on each run: 0, then 7919 % 251 = 138, and so on. An
        // SQLite file starts with the letter S, so a first byte of 0 already rules it out.
        garbage.push_back(static_cast<char>((i * 7919) % 251));
    }
    std::ofstream(dir / PlayerState::kFileName, std::ios::binary) << garbage;
    ExpectMovedAsideAndFresh(dir, garbage);
}

TEST(PlayerStateTest, DatabaseOfAnotherSchemaIsMovedAside) {
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    // The table has the right name but no type column, so looking for the name alone would not be
    // enough to tell it from a real store.
    Exec(file,
         "CREATE TABLE player_state(key TEXT PRIMARY KEY, value TEXT); INSERT INTO player_state VALUES('a', "
         "'b')");
    // The argument is read before the helper starts, while the file is still in its place.
    ExpectMovedAsideAndFresh(dir, ReadAll(file));
}

TEST(PlayerStateTest, DatabaseOfAnotherProgramIsMovedAside) {
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    // This is a valid database without the store's table. It is moved aside whole instead of
    // having a player_state table added to it.
    Exec(file, "CREATE TABLE bookmarks(url TEXT)");
    ExpectMovedAsideAndFresh(dir, ReadAll(file));
}

TEST(PlayerStateTest, CorruptDatabaseIsMovedAside) {
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    {
        auto store = OpenIn(dir);
        // 2000 texts of 40 bytes are at least 80,000 bytes, so the table spreads over many pages
        // and leaves plenty to damage behind the first.
        for (int k = 0; k < 2000; ++k) {
            store->WriteString("Key" + std::to_string(k), std::string(40, 'v'));
        }
    }
    // Keep the header (so it is still "a database") and scribble over the b-tree pages.
    std::string bytes = ReadAll(file);
    ASSERT_GT(bytes.size(), 16384u);
    // SQLite's own header is the first 100 bytes, so starting at 4096 spares it. Overwriting every
    // third byte breaks the page structure while the file keeps its length.
    for (size_t i = 4096; i < bytes.size(); i += 3) {
        bytes[i] = static_cast<char>(0xA5);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ExpectMovedAsideAndFresh(dir, bytes);
}

// Lists what was set aside under the damaged- name, whether moved or copied, and whether a file, a
// folder or a link. Directory order is not fixed, so callers check that there is exactly one entry
// before they use the first.
std::vector<fs::path> DamagedCopies(const TempFolder& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (name.rfind("player_state.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            out.push_back(e.path());
        }
    }
    return out;
}

// Uses the same table layout as FileHoldsTheDocumentedSchema expects, so that the store accepts
// the file and gets as far as the rows. The rows are given as SQL, each in its own brackets and
// parted by commas.
void MakeTable(const fs::path& file, const std::string& rows) {
    Exec(file, ("CREATE TABLE player_state(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                "INSERT INTO player_state VALUES" + rows)
                   .c_str());
}

// A row a 32-bit type cannot hold is read as near as the type allows, or as absent, and named in the log:
// never wrapped into another number that a later reward would write back.
TEST(PlayerStateTest, RowsTheirTypeCannotHoldAreClampedOrAbsent) {
    struct Case {
        const char* row;       // (key, type, value)
        const char* read;      // what the store reads for it, "absent" when the key is left out
        // True when the value could not be taken exactly, whether it was brought into range, cut,
        // or left out.
        bool logged;
    };
    // The value column has no declared type, so SQLite keeps 7.0 as a real and 'lots' as a text.
    // 3000000000 lies above the 32-bit maximum and becomes 2147483647; 2.5 loses its fraction and
    // is logged, while 7.0 is a whole number and is not.
    const Case cases[] = {
        {"('Big', 0, 3000000000)", "2147483647", true},
        {"('Low', 0, -3000000000)", "-2147483648", true},
        {"('Words', 0, 'lots')", "absent", true},
        {"('Huge', 0, 1e300)", "2147483647", true},
        {"('Half', 0, 2.5)", "2", true},
        {"('Whole', 0, 7.0)", "7", false},
        {"('Plain', 0, 120)", "120", false},
        {"('FloatHuge', 1, -1e300)", "-3.40282e+38", true},
        {"('FloatText', 1, 'x')", "absent", true},
        {"('FloatInt', 1, 3)", "3", false},
        {"('Text', 2, 'abc')", "abc", false},
        {"('TextNull', 2, NULL)", "absent", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TempFolder dir;
        const fs::path file = dir / PlayerState::kFileName;
        MakeTable(file, c.row);
        // Cuts the key out of the row: it starts at index 2, after the bracket and the quote, and
        // ends before the next quote. In "('Big', 0, ..." that quote is at index 5, so the length
        // is 3.
        std::string key = std::string(c.row).substr(2, std::string(c.row).find('\'', 2) - 2);
        LogCapture log;
        auto store = OpenIn(dir);
        std::string read = "absent";
        if (store->HasKey(key)) {
            // The type digit follows the key, its closing quote, a comma and a space. For Big it
            // is at index 3 + 5 = 8.
            char type = std::string(c.row)[key.size() + 5];
            read = type == '0'   ? std::to_string(store->ReadInt(key))
                   : type == '1' ? fmt::format("{:g}", store->ReadFloat(key))
                                 : store->ReadString(key);
        }
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(log.ContainsPart("key \"" + key + "\""), c.logged);
        // An adjusted value takes one line and a row left out takes two. A row read as it stands
        // leaves the log empty.
        EXPECT_EQ(log.lines().size(), c.logged ? (read == "absent" ? 2u : 1u) : 0u);
    }
}

// One unreadable row costs that row only: the rest of the save is read, a copy of the file keeps the row,
// and the next launch reads the same values without complaint.
TEST(PlayerStateTest, UnknownValueTypeLosesOnlyThatRow) {
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    // The type column is declared INTEGER, but SQLite still stores 'x' there as text, so the store
    // can meet a type that is not a number at all.
    MakeTable(file, "('TotalCoins', 0, 120), ('Weird', 7, 1), ('Odd', 'x', 2), ('LastSavedTime', 2, 'then')");
    {
        LogCapture log;
        auto store = OpenIn(dir);
        EXPECT_EQ(store->ReadInt("TotalCoins"), 120);
        EXPECT_EQ(store->ReadString("LastSavedTime"), "then");
        EXPECT_FALSE(store->HasKey("Weird"));
        EXPECT_FALSE(store->HasKey("Odd"));
        EXPECT_TRUE(log.ContainsPart("key \"Weird\": unknown type \"7\""));
        EXPECT_TRUE(log.ContainsPart("key \"Odd\": unknown type \"x\""));
        auto copies = DamagedCopies(dir);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(log.ContainsPart("a copy of the file is kept at " + copies[0].string()));
        // The copy was made before the store changed anything, so the row that was left out can
        // still be recovered from it with its type and value.
        EXPECT_EQ(RawValue(copies[0], "Weird"), "7:1");
        EXPECT_EQ(RawValue(copies[0], "TotalCoins"), "0:120");
        // Written out when the store closes at the end of this block, so the second opening reads
        // 130 and not the 120 kept in the copy.
        store->WriteInt("TotalCoins", 130);
    }
    LogCapture log;
    auto again = OpenIn(dir);
    EXPECT_EQ(again->ReadInt("TotalCoins"), 130);
    EXPECT_EQ(again->ReadString("LastSavedTime"), "then");
    // The message after << is built only when the check fails, so texts()[0] is not asked of an
    // empty log.
    EXPECT_TRUE(log.lines().empty()) << log.texts()[0];
    EXPECT_EQ(DamagedCopies(dir).size(), 1u);
}

// Counts the disk syncs SQLite asks for, by standing in for the default file system layer while it lives.
class SyncCounter {
public:
    // Takes a copy of the default layer, swaps in its own name, file size and open function, and
    // registers the copy as the new default. A store must be opened after this and closed before
    // the counter is destroyed, because its open files keep using the counter.
    SyncCounter() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "gw-sync-counter";
        // SQLite allocates this many bytes for each file it opens, so there must be room for File
        // and, right behind it, for the real layer's own file object.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        // Open gets the counter back from this pointer. The real xOpen is called with real_, so it
        // still finds its own data and not the counter.
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCounter() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the real layer again with 1 makes it the default once more for the tests
        // that follow.
        sqlite3_vfs_register(real_, 1);
    }
    int syncs() const { return syncs_; }

private:
    // SQLite sees only a pointer to base, which has to stay the first member for the cast in Of to
    // work. The method table is kept per file, because it starts as a copy of the one the real
    // file came with.
    struct File {
        sqlite3_file base;
        SyncCounter* counter;
        sqlite3_io_methods methods;
        // The real file object begins where this struct ends, in the same block that SQLite
        // allocated.
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    // Opens the real file in the space behind File, then gives SQLite a method table whose entries
    // pass each call on to it.
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SyncCounter*>(vfs->pAppData);
        File* file = Of(f);
        file->counter = self;
        int rc = self->real_->xOpen(self->real_, name, file->Real(), flags, outFlags);
        const sqlite3_io_methods* real = file->Real()->pMethods;
        // A real file without methods was not opened. Clearing the pointer here as well tells
        // SQLite that there is nothing to close.
        if (!real) {
            f->pMethods = nullptr;
            return rc;
        }
        // The copy brings along the version number of the table, so SQLite expects no more
        // functions than the real layer offers.
        file->methods = *real;
        // Each call goes to the real file; only the sync is counted on its way.
        file->methods.xClose = [](sqlite3_file* p) { return Of(p)->Real()->pMethods->xClose(Of(p)->Real()); };
        // SQLite takes plain function pointers, so these lambdas capture nothing and find the real
        // file through their first argument.
        file->methods.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
            return Of(p)->Real()->pMethods->xRead(Of(p)->Real(), b, n, o);
        };
        file->methods.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
            return Of(p)->Real()->pMethods->xWrite(Of(p)->Real(), b, n, o);
        };
        file->methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 n) {
            return Of(p)->Real()->pMethods->xTruncate(Of(p)->Real(), n);
        };
        file->methods.xSync = [](sqlite3_file* p, int flags) {
            // Counted before the call is passed on, so a sync that fails counts too.
            ++Of(p)->counter->syncs_;
            return Of(p)->Real()->pMethods->xSync(Of(p)->Real(), flags);
        };
        file->methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* n) {
            return Of(p)->Real()->pMethods->xFileSize(Of(p)->Real(), n);
        };
        file->methods.xLock = [](sqlite3_file* p, int l) { return Of(p)->Real()->pMethods->xLock(Of(p)->Real(), l); };
        file->methods.xUnlock = [](sqlite3_file* p, int l) {
            return Of(p)->Real()->pMethods->xUnlock(Of(p)->Real(), l);
        };
        file->methods.xCheckReservedLock = [](sqlite3_file* p, int* r) {
            return Of(p)->Real()->pMethods->xCheckReservedLock(Of(p)->Real(), r);
        };
        file->methods.xFileControl = [](sqlite3_file* p, int op, void* a) {
            return Of(p)->Real()->pMethods->xFileControl(Of(p)->Real(), op, a);
        };
        file->methods.xSectorSize = [](sqlite3_file* p) { return Of(p)->Real()->pMethods->xSectorSize(Of(p)->Real()); };
        file->methods.xDeviceCharacteristics = [](sqlite3_file* p) {
            return Of(p)->Real()->pMethods->xDeviceCharacteristics(Of(p)->Real());
        };
        // The shared memory calls serve write-ahead logging, and xFetch and xUnfetch serve
        // memory-mapped reads. An older table version lacks them, and SQLite then leaves them
        // uncalled.
        file->methods.xShmMap = [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
            return Of(p)->Real()->pMethods->xShmMap(Of(p)->Real(), pg, sz, ext, out);
        };
        file->methods.xShmLock = [](sqlite3_file* p, int o, int n, int fl) {
            return Of(p)->Real()->pMethods->xShmLock(Of(p)->Real(), o, n, fl);
        };
        file->methods.xShmBarrier = [](sqlite3_file* p) { Of(p)->Real()->pMethods->xShmBarrier(Of(p)->Real()); };
        file->methods.xShmUnmap = [](sqlite3_file* p, int d) {
            return Of(p)->Real()->pMethods->xShmUnmap(Of(p)->Real(), d);
        };
        file->methods.xFetch = [](sqlite3_file* p, sqlite3_int64 o, int n, void** out) {
            return Of(p)->Real()->pMethods->xFetch(Of(p)->Real(), o, n, out);
        };
        file->methods.xUnfetch = [](sqlite3_file* p, sqlite3_int64 o, void* b) {
            return Of(p)->Real()->pMethods->xUnfetch(Of(p)->Real(), o, b);
        };
        // From here on SQLite's calls for this file go through the forwarding table. Even if rc is
        // an error, SQLite closes a file that has methods, and that call must reach the real one.
        f->pMethods = &file->methods;
        return rc;
    }

    sqlite3_vfs* real_ = nullptr;
    // SQLite keeps the address of this struct while it is registered, so the counter must not be
    // moved or copied during its life.
    sqlite3_vfs vfs_{};
    std::atomic<int> syncs_{0};
};

// Opening runs before the first frame, on the main thread: a fresh install's store is set up without a
// single disk sync (it holds nothing yet), an existing one is only read, and commits stay synced.
TEST(PlayerStateTest, OpeningMakesNoDiskSyncAndCommitsStaySynced) {
    TempFolder dir;
    // Declared before the store, so it is in place when the file is opened and is destroyed after
    // the store has closed.
    SyncCounter counter;
    auto store = OpenIn(dir);
    EXPECT_EQ(counter.syncs(), 0) << "a fresh file";
    store->WriteInt("TotalCoins", 5);
    store->Flush();
    EXPECT_GE(counter.syncs(), 1) << "a commit";
    store.reset();
    // Closing the store may sync as well, so the count is taken after the reset and the check
    // below covers the opening alone.
    const int before = counter.syncs();
    store = OpenIn(dir);
    EXPECT_EQ(counter.syncs(), before) << "an existing file";
    EXPECT_EQ(store->ReadInt("TotalCoins"), 5);
}

// A folder (or pipe, or device) where the file belongs is set aside whole, like a damaged file.
TEST(PlayerStateTest, FolderWhereTheFileBelongsIsMovedAside) {
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    fs::create_directories(file);
    // A file inside the folder shows later that the folder was moved with its contents and not
    // emptied or replaced.
    std::ofstream(file / "inside") << "kept";
    LogCapture log;
    auto store = OpenIn(dir);
    store->WriteInt("TotalCoins", 9);
    store->Flush();
    auto copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadAll(copies[0] / "inside"), "kept");
    EXPECT_TRUE(log.ContainsPart("(not a regular file); moved it to " + copies[0].string()));
    EXPECT_EQ(RawValue(file, "TotalCoins"), "0:9");
}

// A symbolic link where the file belongs is set aside too: following it would write outside the data
// folder. The file it points to is left exactly as it was.
TEST(PlayerStateTest, SymbolicLinkWhereTheFileBelongsIsSetAsideAndNotFollowed) {
    // A dangling link needs its own round: an ordinary existence check follows the link and would
    // report that nothing is there.
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a store outside");
        TempFolder dir;
        TempFolder outside;
        const fs::path target = outside / "elsewhere.db";
        if (!dangling) MakeTable(target, "('TotalCoins', 0, 120)");
        const fs::path file = dir / PlayerState::kFileName;
        fs::create_symlink(target, file);
        const std::string before = dangling ? "" : ReadAll(target);
        LogCapture log;
        auto store = OpenIn(dir);
        // The store outside holds 120, so reading 0 shows that the link was not followed.
        EXPECT_EQ(store->ReadInt("TotalCoins"), 0);
        store->WriteInt("TotalCoins", 9);
        store->Flush();
        auto copies = DamagedCopies(dir);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(fs::is_symlink(copies[0]));
        EXPECT_TRUE(log.ContainsPart("(a symbolic link); moved it to " + copies[0].string()));
        EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_EQ(RawValue(file, "TotalCoins"), "0:9");
        // The target of the dangling link must still be missing, as opening the file through the
        // link would have created it outside the folder.
        EXPECT_EQ(fs::exists(target), !dangling);
        if (!dangling) {
            EXPECT_EQ(ReadAll(target), before);
        }
    }
}

// A store that cannot be opened does not stop the game: it holds what the file held plus the new
// progress in memory, says why it cannot save, and writes everything once the file can be opened.
TEST(PlayerStateTest, StoreThatCannotOpenKeepsTheFileAndSavesLater) {
    TempFolder dir;
    const fs::path file = dir / PlayerState::kFileName;
    MakeTable(file, "('TotalCoins', 0, 120), ('Product3', 0, 1)");
    sqlite3* holder = nullptr;  // another program holds the file locked
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // MakeTable leaves the file in SQLite's default journal mode, where an exclusive transaction
    // keeps other connections from reading as well as writing.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    PlayerState::OpenShared(dir.path());
    PlayerState& store = PlayerState::Shared();
    EXPECT_FALSE(store.saveProblem().empty());
    EXPECT_TRUE(log.ContainsPart("Progress cannot be saved for now: "));
    EXPECT_EQ(store.ReadInt("TotalCoins"), 120);
    // Product3 is not written by this test, so its value can only come from the locked file.
    EXPECT_EQ(store.ReadInt("Product3"), 1);
    store.WriteInt("TotalCoins", 150);
    // Flush throws to its caller when it cannot write, and the change stays pending for the next
    // attempt.
    EXPECT_THROW(store.Flush(), std::runtime_error);
    EXPECT_TRUE(store.HasPendingChanges());

    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    // The same store object succeeds now that the lock is gone; nothing has to be opened again by
    // the caller.
    store.Flush();
    EXPECT_TRUE(store.saveProblem().empty());
    EXPECT_EQ(RawValue(file, "TotalCoins"), "0:150");
    // The save still has the key that was not changed, so the late write did not replace the old
    // contents with the new progress alone.
    EXPECT_EQ(RawValue(file, "Product3"), "0:1");
    PlayerState::SetShared(nullptr);
}

// A folder that cannot hold the file at all (here a plain file in its place) is the same story.
TEST(PlayerStateTest, MissingFolderIsRetriedUntilItExists) {
    TempFolder dir;
    const fs::path folder = dir / "data";
    std::ofstream(folder) << "x";
    PlayerState::OpenShared(folder);
    // The value is accepted although there is no file to put it in yet.
    PlayerState::SetInt("TotalCoins", 7);
    EXPECT_THROW(PlayerState::Shared().Flush(), std::runtime_error);
    fs::remove(folder);
    fs::create_directories(folder);
    // The folder now exists, and this flush creates the file in it and writes the value kept since
    // the first attempt.
    PlayerState::Shared().Flush();
    EXPECT_EQ(RawValue(folder / PlayerState::kFileName, "TotalCoins"), "0:7");
    PlayerState::SetShared(nullptr);
}

TEST(PlayerStateTest, FileThatCannotBeCreatedIsAClearError) {
    TempFolder dir;
    std::ofstream(dir / "plain-file") << "x";
    const fs::path file = dir / "plain-file" / PlayerState::kFileName;
    try {
        // Open reports the failure by throwing, whereas OpenShared in the test above takes a bad
        // folder and carries on in memory.
        PlayerState::Open(file);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

TEST(PlayerStateTest, ClassLevelOperationsReachTheProcessWideStore) {
    TempFolder dir;
    PlayerState::OpenShared(dir.path());
    PlayerState::SetInt("TotalCoins", 250);
    PlayerState::SetFloat("MainColorG", 0.75f);
    PlayerState::SetString("VANTSceneToLoadName", "Gameplay");
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 250);
    EXPECT_EQ(PlayerState::GetFloat("MainColorG"), 0.75f);
    EXPECT_EQ(PlayerState::GetString("VANTSceneToLoadName"), "Gameplay");
    EXPECT_EQ(PlayerState::Shared().path(), dir / PlayerState::kFileName);

    PlayerState::SetShared(nullptr);  // flushes and closes the durable one
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 0);
    // Without a shared store of its own the process falls back to one that has no file, so its
    // path is empty and the coins read 0.
    EXPECT_TRUE(PlayerState::Shared().path().empty());
    EXPECT_EQ(PlayerState::Open(dir / PlayerState::kFileName)->ReadInt("TotalCoins"), 250);
}

}  // namespace
}  // namespace gw
