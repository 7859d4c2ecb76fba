#pragma once
// The player state store: case-sensitive keys mapping to one 32-bit integer, 32-bit float or
// string each. Absent keys read 0, 0.0f and "". Reads and writes work on an in-memory hash map; the changed
// keys are written behind to player_state.db in the data folder, in one SQLite transaction, by
// PlayerStateSystem (at scene loads, pauses, quit and within a second of a change).
//
// Game code uses the class-level operations, which reach the one process-wide store:
//     int coins = gw::PlayerState::GetInt("TotalCoins");
//     gw::PlayerState::SetInt("TotalCoins", coins + 100);
// Until the runner installs the durable store, the process-wide store is a fresh in-memory one (unit tests).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gw {

class StoreWriter;

class PlayerState {
public:
    // --- The process-wide store ---
    static int32_t GetInt(std::string_view key) { return Shared().ReadInt(key); }
    static float GetFloat(std::string_view key) { return Shared().ReadFloat(key); }
    static std::string GetString(std::string_view key) { return Shared().ReadString(key); }
    static void SetInt(std::string_view key, int32_t value) { Shared().WriteInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Shared().WriteFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Shared().WriteString(key, value); }

    static PlayerState& Shared() { return shared_ ? *shared_ : CreateSharedInMemory(); }
    // Replaces the process-wide store (the old one is flushed and closed); null means a fresh in-memory one.
    static void SetShared(std::unique_ptr<PlayerState> store);
    // Opens <folder>/player_state.db as the process-wide store. When it cannot be opened the game goes on
    // with the store in memory (holding what could be read from the file) and opens it at a later flush.
    static void OpenShared(const std::filesystem::path& dataFolder);

    // --- One store ---
    static constexpr const char* kFileName = "player_state.db";

    // Opens (creating if needed) the store file. A damaged file (not a database, wrong schema, corrupt) is
    // moved aside as <file>.damaged-<timestamp>, logged at error level, and the store starts empty. A file
    // that cannot be opened or created is a std::runtime_error naming it.
    static std::unique_ptr<PlayerState> Open(const std::filesystem::path& file);
    // A store that is never written anywhere.
    static std::unique_ptr<PlayerState> InMemory();
    // A store for a file that cannot be opened now (why): it reads what it can of the file, keeps every
    // value in memory and tries to open the file at each Flush, writing everything once it opens.
    static std::unique_ptr<PlayerState> Unsaved(const std::filesystem::path& file, const std::string& why);

    ~PlayerState();
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    // A read of a key stored with another type gives the absent value of the type read.
    int32_t ReadInt(std::string_view key) const;
    float ReadFloat(std::string_view key) const;
    std::string ReadString(std::string_view key) const;
    // A write replaces the key's value and type; writing the value already stored changes nothing.
    void WriteInt(std::string_view key, int32_t value);
    void WriteFloat(std::string_view key, float value);
    void WriteString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    size_t size() const { return values_.size(); }
    bool HasPendingChanges() const { return !pending_.empty(); }
    // Writes every changed key in one transaction. On failure the transaction is rolled back, the changes
    // stay pending and a std::runtime_error is thrown. Whatever was handed to the writer thread is finished
    // first, so nothing older ever lands after it.
    void Flush();

    // --- Writing on a thread of its own (the running game) ---
    // Hands every changed key to the store's writer thread, which has its own connection, and returns at
    // once; the keys no longer count as changed. A store without a file, or whose file cannot be opened
    // now, writes here instead (as Flush, which may throw).
    void FlushInBackground();
    // Takes in what the writer has finished: the keys of a failed write count as changed again (their
    // values in memory are the newest) and saveProblem() says why; a write that worked clears it.
    void CollectWrites();
    // Waits until everything handed to the writer is written or has failed, then collects.
    void WaitForWrites();
    // Something handed to the writer is not finished yet.
    bool writing() const;
    // Background writes collected so far that worked and that failed.
    int writesDone() const { return writesDone_; }
    int writesFailed() const { return writesFailed_; }

    const std::filesystem::path& path() const { return path_; }  // empty for an in-memory store
    // Why the last attempt to save failed; empty while saving works.
    const std::string& saveProblem() const { return saveProblem_; }

private:
    enum class Type : uint8_t { Int = 0, Float = 1, String = 2 };  // the "type" column
    struct Value {
        Type type = Type::Int;
        bool pending = false;
        int32_t i = 0;
        float f = 0;
        std::string s;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    PlayerState() = default;
    static PlayerState& CreateSharedInMemory();
    Value& Slot(std::string_view key);
    void MarkPending(Map::value_type& entry);
    void OpenDatabase();  // throws Damaged (see .cpp) or std::runtime_error
    void CloseDatabase() noexcept;
    // Opens path_, moving a damaged file aside (and forgetting what was read from it unless keepMemory);
    // throws std::runtime_error.
    void Attach(bool keepMemory);
    void Reattach();
    void LoadReadOnly();
    void LoadRows();
    void SetAsideUnreadable(const std::vector<std::string>& keys);

    Map values_;
    std::vector<Map::value_type*> pending_;  // map nodes are stable: keys are never erased
    std::filesystem::path path_;
    std::string saveProblem_;
    bool readOnly_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::unique_ptr<StoreWriter> writer_;
    int writesDone_ = 0;
    int writesFailed_ = 0;

    static PlayerState* shared_;
};

}  // namespace gw
