/*
 * Sends each log line, under one mutex, to a console logger on stderr, to a file logger while one
 * is open, and to the registered captures. This state lives in one function-local static, so
 * logging needs no setup call. Write takes the shared mutex first and then each capture's own,
 * while a capture's readers take only its own. Separate helpers turn outside text into one escaped
 * line of limited length.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace gw {
namespace {

// The mutex guards the other fields. A null console is built on first use, a null file means none
// is open, and the captures are not owned.
struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleOn = true;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState s;
    return s;
}

std::shared_ptr<spdlog::logger> MakeConsole() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("console", sink);
    logger->set_pattern("%^[%l]%$ %v");
    logger->set_level(spdlog::level::info);
    return logger;
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    auto lvl = level == LogLevel::Error ? spdlog::level::err : spdlog::level::info;
    if (s.consoleOn) {
        if (!s.console) s.console = MakeConsole();
        // The message goes in as an argument, so braces inside it are not read as format fields.
        s.console->log(lvl, "{}", message);
    }
    if (s.file) {
        s.file->log(lvl, "{}", message);
        if (level == LogLevel::Error) s.file->flush();
    }
    // Add runs with the shared mutex held, so it must not log: that mutex is not recursive.
    for (LogCapture* c : s.captures) c->Add(level, message);
}

// Replaces a file opened before. On failure the file stays off and the error goes straight to the
// console, even a silenced one, because Write would lock the mutex again.
void OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        s.file = std::make_shared<spdlog::logger>("file", sink);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        s.file->flush_on(spdlog::level::err);
    } catch (const spdlog::spdlog_ex& e) {
        s.file.reset();
        if (!s.console) s.console = MakeConsole();
        s.console->error("Cannot open log file {}: {}", path, e.what());
    }
}

void CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) s.file->flush();
    s.file.reset();
}

namespace {
// Length of the valid UTF-8 sequence starting at s[i] (a multi-byte one), or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: in C3 A9 the lead is C3, so n is 2. Stray continuation
    // bytes, C0 and C1 give 0.
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

namespace {
// maxBytes limits input bytes, not output: escapes lengthen the text, and a multi-byte character
// that starts below the limit is copied whole.
std::string Escaped(std::string_view value, size_t maxBytes, bool quoted) {
    std::string out = quoted ? "\"" : "";
    size_t i = 0;
    for (; i < value.size() && i < maxBytes;) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and be
        // taken for control bytes.
        auto c = static_cast<unsigned char>(value[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\x{:02x}", c);
        } else if (c >= 0x80) {
            size_t n = Utf8Length(value, i);
            if (n == 0) {
                out += fmt::format("\\x{:02x}", c);
            } else {
                out.append(value.substr(i, n));
                i += n;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    if (quoted) out += '"';
    // Stands outside the quotes: 200 plain letters under a limit of 80 give 80 letters, the
    // closing quote, then "... (200 bytes)".
    if (i < value.size()) out += fmt::format("... ({} bytes)", value.size());
    return out;
}
}  // namespace

std::string Quote(std::string_view value, size_t maxBytes) { return Escaped(value, maxBytes, true); }
std::string Clip(std::string_view value, size_t maxBytes) { return Escaped(value, maxBytes, false); }

void SetConsole(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleOn = on;
}

}  // namespace log

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

// Waits for a Write in progress, so no writer is left holding a pointer to a dead capture.
LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

// Returns a copy, so the caller can walk it while other threads log.
std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

// Takes no lock itself, since Count locks the same non-recursive mutex.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsPart(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace gw
