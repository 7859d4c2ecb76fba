/*
 * Rows pass from the caller's thread to the writer thread through queue_, and results come back
 * through outcomes_; mutex_ guards both, along with the stop_ and writing_ flags. Run merges what
 * is queued, releases the lock while WriteNow talks to SQLite, then takes it again to post the
 * outcome. The connection and its statements are touched only on the writer thread, so they need
 * no lock. They are opened by the first write that finds none, kept between writes, and dropped
 * after a failed one.
 */
#include "platform/storage/store_writer.h"

#include <sqlite3.h>

#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace gw {
namespace {

std::string Why(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg ? msg : sqlite3_errstr(rc);
}

}  // namespace

StoreWriter::StoreWriter(std::filesystem::path file) : file_(std::move(file)) {}

// Setting stop_ doesn't discard work: Run leaves its loop only once the queue is empty, so the
// join lasts until the remaining rows have been tried.
StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StoreWriter::Write(std::vector<Row> rows) {
    if (rows.empty()) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(rows));
        // The new thread first blocks on mutex_, which is still held here, so it can't look at the
        // queue before this call lets go.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

std::vector<StoreWriter::Outcome> StoreWriter::TakeOutcomes() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

void StoreWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    // An empty queue isn't enough, because Run clears it before the write starts; writing_ covers
    // that gap.
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

bool StoreWriter::busy() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty() || writing_;
}

void StoreWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) break;  // stopping, and everything handed over is done
        // Everything queued goes out in one transaction; a key's later value wins.
        std::vector<Row> rows;
        std::unordered_map<std::string, std::size_t> at;
        for (auto& batch : queue_)
            for (Row& r : batch) {
                // The map holds each key's index in rows. Batches {A=1, B=2} and {A=3} give A
                // index 0 and B index 1, then A=3 replaces rows[0], leaving A=3, B=2.
                auto [it, fresh] = at.try_emplace(r.key, rows.size());
                if (fresh)
                    rows.push_back(std::move(r));
                else
                    rows[it->second] = std::move(r);
            }
        queue_.clear();
        writing_ = true;
        lock.unlock();
        Outcome outcome = WriteNow(rows);
        lock.lock();
        // Posted before writing_ is cleared, under the same lock, so a caller returning from
        // WaitIdle finds this outcome in TakeOutcomes.
        outcomes_.push_back(std::move(outcome));
        writing_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    lock.unlock();
    Close();
    idle_.notify_all();
}

void StoreWriter::Open() {
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = Why(db_, rc);
        Close();
        throw std::runtime_error("Player state store " + file_.string() + " cannot be opened: " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // Per connection: every commit of this one is synced too (the file is in WAL mode already).
    auto check = [&](int code, const char* what) {
        if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return;
        // The message belongs to the connection, so it is copied before Close.
        std::string why = Why(db_, code);
        Close();
        throw std::runtime_error("Player state store " + file_.string() + ": " + what + ": " + why);
    };
    check(sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), "PRAGMA synchronous=FULL");
    check(sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr), "BEGIN");
    check(sqlite3_prepare_v2(db_,
                             "INSERT INTO player_state(key, type, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                             -1, &upsert_, nullptr),
          "INSERT");
    check(sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr), "COMMIT");
    check(sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr), "ROLLBACK");
}

// Also works after a partly completed Open, since SQLite accepts null for both finalize and close.
void StoreWriter::Close() noexcept {
    for (sqlite3_stmt** s : {&begin_, &upsert_, &commit_, &rollback_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

StoreWriter::Outcome StoreWriter::WriteNow(std::vector<Row>& rows) {
    Outcome out;
    out.keys.reserve(rows.size());
    // Filled before anything can fail, so a failed outcome still names its keys.
    for (const Row& r : rows) out.keys.push_back(r.key);
    try {
        if (!db_) Open();
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    auto fail = [&](int rc, const std::string& what) {
        out.error = "Player state store " + file_.string() + ": " + what + ": " + Why(db_, rc);
        // Autocommit is off only inside a transaction; after a failed BEGIN, or once SQLite has
        // rolled back by itself, there is nothing to undo.
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        // A connection that failed may hold a stale view (a file replaced behind it): open afresh next time.
        Close();
        return out;
    };
    // BEGIN IMMEDIATE takes the write lock up front, so another writer's lock is met here, after
    // up to 2000 ms of waiting, and not midway through the rows.
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc != SQLITE_DONE) return fail(rc, "cannot begin a transaction");
    for (const Row& r : rows) {
        // SQLITE_STATIC makes no copy: the row's strings must stay unchanged until the step is
        // done.
        sqlite3_bind_text(upsert_, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, r.type);
        switch (r.type) {
            case 0:
                sqlite3_bind_int(upsert_, 3, r.i);
                break;
            case 1:
                sqlite3_bind_double(upsert_, 3, r.f);
                break;
            default:
                sqlite3_bind_text(upsert_, 3, r.s.data(), static_cast<int>(r.s.size()), SQLITE_STATIC);
                break;
        }
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) return fail(rc, "cannot write key " + r.key);
    }
    rc = sqlite3_step(commit_);
    sqlite3_reset(commit_);
    if (rc != SQLITE_DONE) return fail(rc, "cannot commit");
    out.written = true;
    return out;
}

}  // namespace gw
