#include "platform/storage/player_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/core/compat.h"
#include "platform/core/log.h"
#include "platform/core/durable_sync.h"
#include "platform/storage/store_writer.h"

namespace gw {
namespace fs = std::filesystem;

PlayerState* PlayerState::shared_ = nullptr;

namespace {

// Has to agree with kColumns in OpenDatabase, or a file created here is taken for damaged at the
// next launch. The value column has no type, so SQLite keeps numbers and text as they were bound.
// A TEXT primary key still admits NULL in SQLite, hence the check for rows without a key in
// LoadRows.
constexpr const char* kCreateTable =
    "CREATE TABLE player_state(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";

// The file is not a usable store: move it aside and start fresh. Every other failure (busy, permissions, I/O)
// is reported as it is, so a healthy file is never thrown away.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool IsDamageCode(int rc) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc) {
    // There is no connection to ask when SQLite could not even allocate one; the generic text for
    // the code is used then.
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg ? msg : sqlite3_errstr(rc);
}

// Call it directly after the SQLite call it judges, because the message comes from the
// connection's latest error. The exception type decides what happens next: Attach answers Damaged
// by moving the file aside, while a plain runtime_error passes through it and leaves the file
// where it is.
void Check(sqlite3* db, int rc, const fs::path& file, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) {
        return;
    }
    std::string text = "Player state store " + file.string() + ": " + what + ": " + Describe(db, rc);
    if (IsDamageCode(rc)) {
        throw Damaged(Describe(db, rc));
    }
    throw std::runtime_error(text);
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql, const fs::path& file) {
        // If this throws, the destructor does not run, but nothing leaks: a failed prepare leaves
        // stmt null.
        Check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), file, sql);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    std::string Text(int col) const {
        // The text is fetched before its length because the fetch may convert the value and so
        // change its size. The explicit length keeps zero bytes inside the text, and NULL becomes
        // an empty string.
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
                 : std::string();
    }
};

// Accurate to a second, so two calls may return the same text; AsideName adds a counter for that
// case.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Renames the file and its WAL companions; a stale -wal left beside a fresh database would be replayed into
// it.
// A free name beside the file for a damaged copy.
fs::path AsideName(const fs::path& file) {
    fs::path base = file.string() + ".damaged-" + Timestamp();
    fs::path aside = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. When
    // the base name is taken, "-1" is tried next, then "-2".
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = base.string() + "-" + std::to_string(n);
    }
    return aside;
}

// The connection must be closed first, as Attach does. The main file goes first: if it cannot be
// moved, the exception leaves its companions beside it.
fs::path MoveAside(const fs::path& file) {
    fs::path aside = AsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        throw std::runtime_error("Player state store " + file.string() +
                                 " is damaged and cannot be moved aside: " + ec.message());
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = file.string() + suffix;
        if (fs::exists(companion, ec)) {
            // Under the copy's name plus the same suffix, SQLite still finds the log when someone
            // opens the damaged copy.
            fs::rename(companion, aside.string() + suffix, ec);
            // A companion that cannot be renamed is deleted instead; only when that fails too is
            // the fresh start given up.
            if (ec) {
                fs::remove(companion, ec);
            }
            if (ec) {
                throw std::runtime_error("Player state store: cannot remove stale " + companion.string() +
                                         ": " + ec.message());
            }
        }
    }
    return aside;
}

}  // namespace

// --- The process-wide store ---

PlayerState& PlayerState::CreateSharedInMemory() {
    shared_ = InMemory().release();
    return *shared_;
}

void PlayerState::SetShared(std::unique_ptr<PlayerState> store) {
    // Deliberately never destroyed at exit: the runner flushes at quit, and static destruction order would
    // make logging from a late destructor unsafe.
    delete shared_;
    // A null store installs an empty one in memory, so callers of the shared store need no null
    // check after this. The delete before it runs the old store's destructor, which flushes, and
    // ends all references to that store.
    shared_ = store ? store.release() : InMemory().release();
}

void PlayerState::OpenShared(const fs::path& dataFolder) {
    const fs::path file = dataFolder / kFileName;
    try {
        SetShared(Open(file));
    } catch (const std::exception& e) {
        // A failed open does not stop the game: the reason is kept in the replacement store, which
        // reads what it can and retries later.
        SetShared(Unsaved(file, e.what()));
    }
}

// --- Opening ---

std::unique_ptr<PlayerState> PlayerState::InMemory() {
    // No connection and no save problem: Flush recognises a pure memory store by this pair and
    // only clears the pending marks.
    return std::unique_ptr<PlayerState>(new PlayerState());
}

std::unique_ptr<PlayerState> PlayerState::Open(const fs::path& file) {
    std::unique_ptr<PlayerState> store(new PlayerState());
    store->path_ = file;
    // Nothing is in memory yet, so Attach may clear the map on damage. If it throws, the
    // destructor closes whatever was opened.
    store->Attach(false);
    return store;
}

std::unique_ptr<PlayerState> PlayerState::Unsaved(const fs::path& file, const std::string& why) {
    std::unique_ptr<PlayerState> store(new PlayerState());
    store->path_ = file;
    // A non-empty problem together with a null db_ is what makes Flush call Reattach.
    store->saveProblem_ = why;
    log::Error("Progress cannot be saved for now: {}; the game keeps it in memory and keeps trying", why);
    store->LoadReadOnly();
    return store;
}

void PlayerState::Attach(bool keepMemory) {
    const fs::path& file = path_;
    try {
        // A folder, device or pipe where the file belongs is no store: opening a pipe would even block. A
        // symbolic link would have the game write wherever it points, outside the data folder.
        std::error_code ec;
        fs::file_status st = fs::symlink_status(file, ec);
        if (fs::is_symlink(st)) {
            throw Damaged("a symbolic link");
        }
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            throw Damaged("not a regular file");
        }
        OpenDatabase();
    } catch (const Damaged& e) {
        CloseDatabase();
        if (!keepMemory) {
            values_.clear();  // nothing half-read from a damaged file
        }
        fs::path aside = MoveAside(file);
        log::Error("Player state store {} is damaged ({}); moved it to {} and starting with a fresh store",
                   file.string(), e.what(), aside.string());
        try {
            OpenDatabase();
        } catch (const Damaged& again) {
            CloseDatabase();
            throw std::runtime_error("Player state store " + file.string() +
                                     ": a fresh database is damaged too: " + again.what());
        }
    }
}

// The values of a file that cannot be opened for writing are still the player's: read what can be read.
void PlayerState::LoadReadOnly() {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path_, ec))) return;
    std::string why = "cannot be opened";
    for (const char* uri : {"file:{}?mode=ro", "file:{}?immutable=1"}) {
        std::string name = fmt::format(fmt::runtime(uri), path_.string());
        if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK) {
            try {
                Statement probe(db_, "SELECT 1 FROM player_state LIMIT 1", path_);
                readOnly_ = true;
                LoadRows();
                readOnly_ = false;
                CloseDatabase();
                return;
            } catch (const std::exception& e) {
                readOnly_ = false;
                why = e.what();
            }
        }
        CloseDatabase();
    }
    log::Error("Player state store {} cannot be read either: {}", path_.string(), why);
}

void PlayerState::OpenDatabase() {
    const fs::path& file = path_;
    // NOFOLLOW as well, for a link made between the check above and this open.
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string why = Describe(db_, rc);
        CloseDatabase();
        throw std::runtime_error("Player state store " + file.string() + " cannot be opened: " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another instance of the game may hold the lock for a moment; waiting beats calling the file damaged.
    sqlite3_busy_timeout(db_, 2000);

    // Everything up to the journal switch only reads, so a foreign or damaged file is moved aside untouched.
    {
        Statement check(db_, "PRAGMA quick_check", file);
        Check(db_, sqlite3_step(check.stmt), file, "PRAGMA quick_check");
        std::string verdict = check.Text(0);
        if (verdict != "ok") {
            // The report is one line per problem; the first few say enough for the log.
            for (char& c : verdict) {
                c = c == '\n' ? ';' : c;
            }
            if (verdict.size() > 160) {
                verdict = verdict.substr(0, 160) + "...";
            }
            throw Damaged("integrity check: " + verdict);
        }
    }

    // Schema: exactly our table, or an empty database that becomes ours.
    int tables = 0;
    bool found = false;
    {
        Statement list(db_, "SELECT name FROM sqlite_schema WHERE type='table'", file);
        while ((rc = sqlite3_step(list.stmt)) == SQLITE_ROW) {
            ++tables;
            if (list.Text(0) == "player_state") {
                found = true;
            }
        }
        Check(db_, rc, file, "reading the schema");
    }
    if (!found && tables > 0) {
        throw Damaged("no player_state table");
    }
    if (found) {
        struct Column {
            const char* name;
            const char* type;
            int notNull;
            int pk;
        };
        static constexpr Column kColumns[] = {
            {"key", "TEXT", 0, 1}, {"type", "INTEGER", 1, 0}, {"value", "", 0, 0}};
        Statement info(db_, "PRAGMA table_info(player_state)", file);
        size_t n = 0;
        while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
            if (n >= std::size(kColumns)) {
                throw Damaged("player_state has extra columns");
            }
            const Column& c = kColumns[n++];
            if (info.Text(1) != c.name || info.Text(2) != c.type ||
                sqlite3_column_int(info.stmt, 3) != c.notNull || sqlite3_column_int(info.stmt, 5) != c.pk) {
                throw Damaged("player_state has an unexpected column " + info.Text(1) + " " + info.Text(2));
            }
        }
        Check(db_, rc, file, "reading the table layout");
        if (n != std::size(kColumns)) {
            throw Damaged("player_state lacks columns");
        }
        LoadRows();
    }

    // A fresh file holds nothing to lose, so it is set up without a disk sync (the switch to WAL and the
    // table cost seven before the first frame otherwise): a crash meanwhile leaves an empty or unfinished
    // file, which the next launch starts afresh from.
    auto pragma = [&](const char* sql) {
        Statement st(db_, sql, file);
        Check(db_, sqlite3_step(st.stmt), file, sql);
    };
    if (!found) pragma("PRAGMA synchronous=OFF");
    // WAL: a commit is one append to the log, so a crash mid-write leaves the last committed state. Where
    // the folder is copied after each commit instead, a rollback journal keeps the copy whole.
    const std::string journal = std::string("PRAGMA journal_mode=") + StoreJournalMode();
    pragma(journal.c_str());
    if (!found) {
        Statement create(db_, kCreateTable, file);
        Check(db_, sqlite3_step(create.stmt), file, "creating the table");
    }
    // FULL syncs the log at every commit (at most about once a second), so even power loss keeps what was
    // flushed.
    pragma("PRAGMA synchronous=FULL");

    Check(db_, sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr), file, "BEGIN");
    Check(db_,
          sqlite3_prepare_v2(db_,
                             "INSERT INTO player_state(key, type, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                             -1, &upsert_, nullptr),
          file, "INSERT");
    Check(db_, sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr), file, "COMMIT");
    Check(db_, sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr), file, "ROLLBACK");
}

namespace {

// One stored row read as the type its "type" column names. A row the type cannot hold exactly is clamped
// to what it can hold, or left out, and named in the log, never wrapped.
struct RowReading {
    // False leaves the key out of the map. A readable row with a note was changed to fit, and one
    // without a note was taken over as it is.
    bool readable = true;
    std::string note;  // why the value differs from the row, for the log
};

// Column 2 is the value in the SELECT of LoadRows. A stored 3000000000 is read as 2147483647 with
// a note.
RowReading ReadIntRow(sqlite3_stmt* st, int32_t& out) {
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    switch (sqlite3_column_type(st, 2)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            out = static_cast<int32_t>(std::clamp<sqlite3_int64>(v, kMin, kMax));
            if (v != out) return {true, "integer " + std::to_string(v) + " is out of range; read as " +
                                            std::to_string(out)};
            return {};
        }
        case SQLITE_FLOAT: {
            double v = sqlite3_column_double(st, 2);
            if (std::isnan(v)) return {false, "integer row holds NaN"};
            // Clamped before the cast, since casting a double outside the range of int32_t is
            // undefined. 2.7 becomes 2 and 4e9 becomes 2147483647, both with a note, while 5.0
            // becomes 5 without one.
            double t = std::trunc(std::clamp<double>(v, kMin, kMax));
            out = static_cast<int32_t>(t);
            if (t != v) return {true, "integer row holds " + fmt::format("{}", v) + "; read as " +
                                          std::to_string(out)};
            return {};
        }
        default:
            return {false, "integer row holds no number"};
    }
}

RowReading ReadFloatRow(sqlite3_stmt* st, float& out) {
    int kind = sqlite3_column_type(st, 2);
    if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT) return {false, "float row holds no number"};
    double v = sqlite3_column_double(st, 2);
    constexpr double kMax = std::numeric_limits<float>::max();
    // Infinity is let through because a float can hold it; a finite 1e39 is cut to the largest
    // float, about 3.4e38, and noted.
    if (std::isfinite(v) && std::fabs(v) > kMax) {
        out = static_cast<float>(std::clamp(v, -kMax, kMax));
        return {true, "float " + fmt::format("{}", v) + " is out of range; read as " + fmt::format("{}", out)};
    }
    out = static_cast<float>(v);
    return {};
}

RowReading ReadStringRow(sqlite3_stmt* st, std::string& out) {
    // Only NULL is refused: SQLite converts a number to text on request, so such a row is still
    // read.
    if (sqlite3_column_type(st, 2) == SQLITE_NULL) return {false, "string row holds no value"};
    const unsigned char* t = sqlite3_column_text(st, 2);
    out.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    return {};
}

}  // namespace

void PlayerState::LoadRows() {
    Statement rows(db_, "SELECT key, type, value FROM player_state", path_);
    std::vector<std::string> unreadable;
    int rc;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(rows.stmt, 0) == SQLITE_NULL) {
            log::Error("Player state store {}: a row without a key is not read", path_.string());
            continue;
        }
        std::string key = rows.Text(0);
        Value v;
        RowReading r;
        // A type column that is not an integer becomes -1 and ends in the default branch. The
        // numbers 0, 1 and 2 are part of the file format: Flush stores the enum value itself, so
        // renumbering Type would misread existing files.
        switch (sqlite3_column_type(rows.stmt, 1) == SQLITE_INTEGER ? sqlite3_column_int64(rows.stmt, 1) : -1) {
            case 0:
                v.type = Type::Int;
                r = ReadIntRow(rows.stmt, v.i);
                break;
            case 1:
                v.type = Type::Float;
                r = ReadFloatRow(rows.stmt, v.f);
                break;
            case 2:
                v.type = Type::String;
                r = ReadStringRow(rows.stmt, v.s);
                break;
            default:
                r = {false, "unknown type " + log::Quote(rows.Text(1))};
                break;
        }
        if (!r.note.empty()) {
            log::Error("Player state store {}: key {}: {}{}", path_.string(), log::Quote(key), r.note,
                       r.readable ? "" : "; the key reads as absent");
        }
        if (!r.readable) {
            // Only collected here, so that no row is deleted while the SELECT is still running.
            unreadable.push_back(std::move(key));
            continue;
        }
        // Values already in memory are newer than the file (a store reopened after a failed open).
        values_.emplace(std::move(key), std::move(v));
    }
    Check(db_, rc, path_, "reading the values");
    if (!unreadable.empty() && !readOnly_) SetAsideUnreadable(unreadable);
}

// A copy of the whole file keeps the unreadable rows for whoever looks into it; the live file drops them so
// the next launch starts clean. Without the copy nothing is removed.
void PlayerState::SetAsideUnreadable(const std::vector<std::string>& keys) {
    // VACUUM INTO refuses a target that already has content, so the copy needs a free name.
    fs::path copy = AsideName(path_);
    {
        Statement vacuum(db_, "VACUUM INTO ?1", path_);
        sqlite3_bind_text(vacuum.stmt, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(vacuum.stmt);
        if (rc != SQLITE_DONE) {
            log::Error("Player state store {}: {} unreadable rows kept in place: no copy could be made: {}",
                       path_.string(), keys.size(), Describe(db_, rc));
            return;
        }
    }
    Statement drop(db_, "DELETE FROM player_state WHERE key = ?1", path_);
    for (const std::string& key : keys) {
        sqlite3_bind_text(drop.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(drop.stmt);
        // A statement has to be reset before the next key can be bound to it.
        sqlite3_reset(drop.stmt);
        if (rc != SQLITE_DONE) {
            log::Error("Player state store {}: unreadable rows stay in the file: {}", path_.string(),
                       Describe(db_, rc));
            break;
        }
    }
    log::Error("Player state store {}: {} unreadable rows left out; a copy of the file is kept at {}",
               path_.string(), keys.size(), copy.string());
}

// May be called at any stage and more than once, since SQLite ignores null statements and a null
// connection. The statements go first because they belong to the connection.
void PlayerState::CloseDatabase() noexcept {
    for (sqlite3_stmt** s : {&begin_, &upsert_, &commit_, &rollback_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

PlayerState::~PlayerState() {
    // An exception leaving a destructor would end the program, so a failed last flush is only
    // logged.
    try {
        Flush();
    } catch (const std::exception& e) {
        log::Error("Player state store {}: last changes not written: {}", path_.string(), e.what());
    }
    writer_.reset();  // idle after the Flush: the thread just stops
    CloseDatabase();
}

// --- Reading and writing ---

int32_t PlayerState::ReadInt(std::string_view key) const {
    auto it = values_.find(key);
    // Types are not converted: a key stored as a float reads as 0 here, just like a missing one.
    // HasKey ignores the type and can tell the two apart.
    return it != values_.end() && it->second.type == Type::Int ? it->second.i : 0;
}

float PlayerState::ReadFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == Type::Float ? it->second.f : 0.0f;
}

std::string PlayerState::ReadString(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == Type::String ? it->second.s : std::string();
}

bool PlayerState::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// The list holds pointers into the map, so entries must keep their address while the map grows and
// must not be erased while listed. The flag lists an entry once: writing 5 and then 6 before a
// flush saves one row with 6.
void PlayerState::MarkPending(Map::value_type& entry) {
    if (!entry.second.pending) {
        entry.second.pending = true;
        pending_.push_back(&entry);
    }
}

void PlayerState::WriteInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        // A new key skips the comparison, so a first write of 0 is saved too and HasKey turns
        // true.
        it = values_.emplace(std::string(key), Value{}).first;
    } else if (it->second.type == Type::Int && it->second.i == value) {
        return;  // several keys are written every frame with the same value
    }
    Value& v = it->second;
    v.type = Type::Int;
    v.i = value;
    // Drops text left from an earlier string value, which FlushInBackground would otherwise pass
    // along with the number.
    v.s.clear();
    MarkPending(*it);
}

void PlayerState::WriteFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Value{}).first;
    } else if (it->second.type == Type::Float &&
               compat::BitCast<uint32_t>(it->second.f) == compat::BitCast<uint32_t>(value)) {
        return;  // bitwise, so 0.0 and -0.0 differ and NaN equals itself
    }
    Value& v = it->second;
    v.type = Type::Float;
    v.f = value;
    v.s.clear();
    MarkPending(*it);
}

void PlayerState::WriteString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Value{}).first;
    } else if (it->second.type == Type::String && it->second.s == value) {
        return;
    }
    Value& v = it->second;
    v.type = Type::String;
    v.s.assign(value);
    MarkPending(*it);
}

// --- Writing behind ---

void PlayerState::Flush() {
    WaitForWrites();
    if (!db_ && !saveProblem_.empty()) {
        Reattach();
    }
    if (pending_.empty()) {
        return;
    }
    if (!db_) {
        for (auto* e : pending_) {
            e->second.pending = false;
        }
        pending_.clear();
        return;
    }
    auto fail = [&](int rc, const char* what) {
        std::string why = Describe(db_, rc);
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        saveProblem_ = "Player state store " + path_.string() + ": " + what + ": " + why;
        throw std::runtime_error(saveProblem_);
    };
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc != SQLITE_DONE) {
        fail(rc, "cannot begin a transaction");
    }
    for (auto* e : pending_) {
        const std::string& key = e->first;
        const Value& v = e->second;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(v.type));
        switch (v.type) {
            case Type::Int:
                sqlite3_bind_int(upsert_, 3, v.i);
                break;
            case Type::Float:
                sqlite3_bind_double(upsert_, 3, v.f);
                break;
            case Type::String:
                sqlite3_bind_text(upsert_, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
                break;
        }
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) {
            fail(rc, ("cannot write key " + key).c_str());
        }
    }
    rc = sqlite3_step(commit_);
    sqlite3_reset(commit_);
    if (rc != SQLITE_DONE) {
        fail(rc, "cannot commit");
    }
    for (auto* e : pending_) {
        e->second.pending = false;
    }
    pending_.clear();
    saveProblem_.clear();
    DataFolderCommitted();
}

void PlayerState::FlushInBackground() {
    // Without threads of its own (a browser page) the write is made here; it goes to memory and is
    // copied to lasting storage afterwards, so it is quick.
    if (!db_ || path_.empty() || !compat::kThreads) {
        Flush();  // in memory, or a file that cannot be opened now: nothing slow, or the retry of the open
        return;
    }
    CollectWrites();
    if (pending_.empty()) return;
    std::vector<StoreWriter::Row> rows;
    rows.reserve(pending_.size());
    for (auto* e : pending_) {
        const Value& v = e->second;
        rows.push_back({e->first, static_cast<int>(v.type), v.i, v.f, v.s});
        e->second.pending = false;
    }
    pending_.clear();
    if (!writer_) writer_ = std::make_unique<StoreWriter>(path_);
    writer_->Write(std::move(rows));
}

void PlayerState::CollectWrites() {
    if (!writer_) return;
    for (StoreWriter::Outcome& o : writer_->TakeOutcomes()) {
        if (o.written) {
            ++writesDone_;
            saveProblem_.clear();
            continue;
        }
        ++writesFailed_;
        saveProblem_ = o.error;
        // Failed rows come back as keys, and the retry sends the value held now: if 5 failed and
        // the key has since become 8, then 8 is written. A key that is already pending is not
        // listed twice.
        for (const std::string& key : o.keys)
            if (auto it = values_.find(key); it != values_.end()) MarkPending(*it);
    }
}

void PlayerState::WaitForWrites() {
    if (!writer_) return;
    writer_->WaitIdle();
    // The writer is idle, so the results of what it was given can be taken in now.
    CollectWrites();
}

bool PlayerState::writing() const { return writer_ && writer_->busy(); }

// A store that could not be opened tries again at each write-behind. Once the file opens, what is in
// memory is newer than the file and is written whole.
void PlayerState::Reattach() {
    try {
        Attach(true);
    } catch (const std::exception& e) {
        // Attach may fail with the connection half set up; db_ has to be null again for Flush to
        // come back here.
        CloseDatabase();
        saveProblem_ = e.what();
        throw;
    }
    // Attach has added keys found only in the file and kept memory's value for the others. With 7
    // in memory against 5 in the file, 7 stays and is written. saveProblem_ is left set until the
    // commit in Flush succeeds.
    for (auto& entry : values_) {
        MarkPending(entry);
    }
    log::Info("Player state store {} can be written again", path_.string());
}

}  // namespace gw
