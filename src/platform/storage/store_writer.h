#pragma once
// The player state store's disk writes, on a thread of their own with their own SQLite connection, so no
// frame waits for the disk. Rows handed over are written in order, one transaction per wake-up (rows handed
// over meanwhile are merged, the later value of a key winning); each transaction's outcome is kept for the
// main thread to collect. The thread starts with the first write and stops when the writer is destroyed,
// after finishing what it was given.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gw {

class StoreWriter {
public:
    // One key's value as the "type" and "value" columns hold it.
    struct Row {
        std::string key;
        int type = 0;  // 0 integer, 1 float, 2 string
        std::int32_t i = 0;
        float f = 0;
        std::string s;
    };
    struct Outcome {
        bool written = false;
        std::string error;              // why not, when not written
        std::vector<std::string> keys;  // of the rows it carried
    };

    explicit StoreWriter(std::filesystem::path file);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Returns at once.
    void Write(std::vector<Row> rows);
    // The outcomes since the last call, oldest first.
    std::vector<Outcome> TakeOutcomes();
    // Blocks until everything handed over is written or has failed.
    void WaitIdle();
    bool busy() const;

private:
    void Run();
    Outcome WriteNow(std::vector<Row>& rows);
    void Open();
    void Close() noexcept;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<std::vector<Row>> queue_;
    std::vector<Outcome> outcomes_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;
    // Used by the writer thread only.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace gw
