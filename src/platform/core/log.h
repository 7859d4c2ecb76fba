#pragma once
// The engine log: plain lines at information or error level, to the console and to log.txt in the data
// folder. Tests attach a LogCapture to read the exact lines.
//
// The file is kept small, since it shares the data folder with the player's progress: past a size it is
// renamed to an older file (log.1.txt beside log.txt, replacing the one before), it is not written while
// its file system is short of free space, and a line that comes back within a few lines of itself (a
// probe logging every frame) is written once, followed by one line with the count when it stops. The
// console and captures still receive every line.
#include <fmt/core.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class LogLevel { Info, Error };

namespace log {
void Write(LogLevel level, std::string_view message);

struct FileLimits {
    // Past this size the file becomes the older file and a new one starts; an older version's larger
    // file keeps only its last part.
    std::size_t rotateBytes = std::size_t{1} << 20;
    // Nothing is written while the file system holding the file has less free space than this: the
    // player state store may need it (its write-ahead file alone grows to a few megabytes).
    std::uint64_t keepFreeBytes = std::uint64_t{4} << 20;
};
// Opens (appending) the log file; until then lines go to the console only.
void OpenFile(const std::string& path, FileLimits limits = {});
// Writes what is held back (the count of a repeated line) and closes the file.
void CloseFile();
// The older file beside path: log.txt gives log.1.txt.
std::string OlderFile(const std::string& path);
// Console output can be silenced (tests, benchmarks); the file and captures still receive every line.
void SetConsole(bool on);

template <class... A>
void Info(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}
inline void Info(std::string_view s) { Write(LogLevel::Info, s); }
inline void Error(std::string_view s) { Write(LogLevel::Error, s); }

// An outside value for a log line: in double quotes, control bytes, quotes and broken UTF-8 escaped, cut to
// a short prefix that says the total length, so a hostile or huge value never floods the log.
std::string Quote(std::string_view value, size_t maxBytes = 80);
// The same without the quotes, for names and paths inside a line.
std::string Clip(std::string_view value, size_t maxBytes = 160);
}  // namespace log

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

// Collects every line written while it lives (thread-safe). Captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;
    bool Contains(std::string_view text) const;       // an exact line
    bool ContainsPart(std::string_view part) const;   // a line containing part
    int Count(std::string_view text) const;
    void Clear();

    void Add(LogLevel level, std::string_view text);

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace gw
