/*
 * Lines logged by the engine pass through one locked state, which hands each to the console, to
 * the attached captures and, when a log file is open, to a folder that holds back repeats. What
 * the folder lets through goes to a file sink, which counts bytes to decide when to rotate and
 * samples free disk space to decide when to pause. Opening or closing a file first writes out the
 * held repeat counts, so they land in the file they belong to. The locks nest in one order, the
 * shared state first and then a capture's own, and neither can be taken twice by the same thread.
 */
#include "platform/core/log.h"

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace gw {
namespace {

namespace fs = std::filesystem;

// The log file: renamed to the older file past its size, and left unwritten while free space is short.
class GuardedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    GuardedFileSink(std::string path, log::FileLimits limits) : path_(std::move(path)), limits_(limits) {
        // A device or pipe (--log /dev/stderr) is written as it is: it takes no disk space and cannot rotate.
        std::error_code ec;
        const fs::file_status st = fs::status(path_, ec);
        // A path that does not exist yet counts as plain, since opening it will create a regular
        // file.
        plain_ = !fs::exists(st) || fs::is_regular_file(st);
        // Must come before the open: it empties an oversized file, and the size read two lines
        // down has to be the size after that.
        TrimOlderVersionsFile();
        file_.open(path_, false);
        size_ = file_.size();
    }

    // Lines left out for want of space since the last call, and whether writing has just stopped.
    bool TakePaused() { return std::exchange(pausedNow_, false); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        if (!plain_) {
            file_.write(line);
            return;
        }
        // Counts lines that are then left out too, so a paused sink keeps reaching the next space
        // check and can resume.
        offered_ += line.size();
        if (!checked_ || offered_ >= kCheckEvery) {
            checked_ = true;
            offered_ = 0;
            // The extra kCheckEvery covers what may be written before the next check. With the
            // default 4 MiB reserve, writing pauses below 4194304 + 16384 = 4210688 free bytes.
            const bool paused = FreeBytes() < limits_.keepFreeBytes + kCheckEvery;
            if (paused && !paused_) pausedNow_ = true;
            if (!paused && paused_ && left_ > 0) {
                spdlog::memory_buf_t note;
                const std::string text =
                    fmt::format("{} log lines left out while the disk was short of space", left_);
                // Copies the current message for its time and logger name. The payload is a view,
                // so text has to outlive the format call.
                spdlog::details::log_msg resumed = msg;
                resumed.level = spdlog::level::info;
                resumed.payload = text;
                formatter_->format(resumed, note);
                Put(note);
                left_ = 0;
            }
            paused_ = paused;
        }
        if (paused_) {
            ++left_;
            return;
        }
        Put(line);
    }
    void flush_() override { file_.flush(); }

private:
    static constexpr std::size_t kCheckEvery = 16 * 1024;

    // The size is counted here: the file's own size leaves out what is still buffered.
    void Put(const spdlog::memory_buf_t& line) {
        // With a limit of 1048576, a 100-byte line arriving at size 1048500 rotates first and the
        // new file starts at 100. An empty file is never rotated, so a line longer than the limit
        // is still written, alone at the start of its file.
        if (size_ + line.size() > limits_.rotateBytes && size_ > 0) Rotate();
        file_.write(line);
        size_ += line.size();
    }

    // A failed rename is ignored: the file is truncated on reopening either way, so size_ = 0
    // holds and growth stays bounded.
    void Rotate() {
        file_.close();
        std::error_code ec;
        fs::rename(path_, log::OlderFile(path_), ec);
        file_.open(path_, /*truncate=*/true);
        size_ = 0;
    }

    std::uint64_t FreeBytes() const {
        struct statvfs st {};
        const fs::path dir = fs::path(path_).parent_path();
        // A bare file name has an empty parent path, which statvfs would reject, so the current
        // directory is asked instead.
        if (::statvfs(dir.empty() ? "." : dir.c_str(), &st) != 0) return UINT64_MAX;  // unknown: write on
        return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    }

    // A file of an older version (which never rotated) may be many megabytes: its last part becomes the
    // older file.
    void TrimOlderVersionsFile() {
        if (!plain_) return;
        std::error_code ec;
        const auto size = fs::file_size(path_, ec);
        if (ec || size <= limits_.rotateBytes) return;
        std::string tail;
        {
            std::ifstream in(path_, std::ios::binary);
            // Half the limit is kept: with the default, a 5242880-byte file is read from offset
            // 4718592, the last 524288 bytes.
            in.seekg(static_cast<std::streamoff>(size - limits_.rotateBytes / 2));
            tail.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The seek can land inside a line, so everything up to the first newline is dropped. A
        // tail without a newline is kept whole.
        if (const auto line = tail.find('\n'); line != std::string::npos) tail.erase(0, line + 1);
        {
            std::ofstream out(log::OlderFile(path_), std::ios::binary | std::ios::trunc);
            out << tail;
        }
        fs::resize_file(path_, 0, ec);
    }

    std::string path_;
    log::FileLimits limits_;
    spdlog::details::file_helper file_;
    bool plain_ = true;
    std::size_t size_ = 0;
    std::size_t offered_ = 0;
    bool checked_ = false;
    bool paused_ = false;
    bool pausedNow_ = false;
    std::uint64_t left_ = 0;
};

// A line that comes back within kWindow lines of its last coming is held back and counted; once it stays
// away that long (or has been held for kMaxHeld), one line gives the count.
class RepeatFolder {
public:
    static constexpr std::uint64_t kWindow = 16;
    static constexpr auto kMaxHeld = std::chrono::seconds(10);

    // Whether the line is to be written; due receives the counts to write first.
    template <class Emit>
    bool Offer(LogLevel level, std::string_view text, Emit&& emit) {
        ++seq_;
        const auto now = std::chrono::steady_clock::now();
        bool repeat = false;
        for (auto it = recent_.begin(); it != recent_.end();) {
            if (it->level == level && it->text == text) {
                repeat = true;
                // The hold time runs from the first repeat held back, not from the line that was
                // written.
                if (it->repeats++ == 0) it->heldSince = now;
                it->last = seq_;
            }
            if (it->repeats > 0 && now - it->heldSince >= kMaxHeld) {
                emit(it->level, Summary(*it));
                // The entry stays after its count is given, so further repeats are still held and
                // start a new count.
                it->repeats = 0;
            }
            // A line last seen as number 1 survives number 17 (difference 16) and is dropped at
            // number 18, unless number 18 is the same text, which was matched above and set last
            // to 18. At most 17 entries are therefore kept.
            if (seq_ - it->last > kWindow) {
                if (it->repeats > 0) emit(it->level, Summary(*it));
                it = recent_.erase(it);
            } else {
                ++it;
            }
        }
        if (repeat) return false;
        recent_.push_back({level, std::string(text), seq_, 0, now});
        return true;
    }

    template <class Emit>
    void Drain(Emit&& emit) {
        for (const Entry& e : recent_)
            if (e.repeats > 0) emit(e.level, Summary(e));
        recent_.clear();
    }

private:
    struct Entry {
        LogLevel level;
        std::string text;
        std::uint64_t last;
        std::uint64_t repeats;
        std::chrono::steady_clock::time_point heldSince;
    };
    static std::string Summary(const Entry& e) {
        return fmt::format("{} (repeated {} more time{})", e.text, e.repeats, e.repeats == 1 ? "" : "s");
    }
    std::deque<Entry> recent_;
    std::uint64_t seq_ = 0;
};

// The mutex guards all the fields below. file and fileSink are set and cleared together, so a
// non-null file means the sink can be used. The captures are unowned pointers that each capture
// adds and removes itself.
struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    std::shared_ptr<GuardedFileSink> fileSink;
    RepeatFolder folder;
    bool consoleOn = true;
    std::vector<LogCapture*> captures;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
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

spdlog::level::level_enum LevelOf(LogLevel level) {
    return level == LogLevel::Error ? spdlog::level::err : spdlog::level::info;
}

// Called with the state locked.
void ToFile(LogState& s, LogLevel level, std::string_view message) {
    const auto write = [&](LogLevel l, std::string_view text) {
        // The text is passed as an argument, not as the format, so braces in a message are printed
        // as they are.
        s.file->log(LevelOf(l), "{}", text);
        if (l == LogLevel::Error) s.file->flush();
    };
    // Offer writes any counts that are due through the same lambda first, so they precede the new
    // line in the file.
    if (s.folder.Offer(level, message, write)) write(level, message);
    // TakePaused is asked first, so the notice is used up even while the console is silenced. It
    // goes straight to the console logger because Write would lock the state mutex again.
    if (s.fileSink->TakePaused() && s.consoleOn) {
        if (!s.console) s.console = MakeConsole();
        s.console->error("The disk is short of space: the log file is not written until there is room");
    }
}

// Needs the state locked. It also empties the folder, so a line seen before the drain is written
// in full when it next comes.
void DrainFile(LogState& s) {
    if (!s.file) return;
    s.folder.Drain([&](LogLevel l, std::string_view text) { s.file->log(LevelOf(l), "{}", text); });
    s.file->flush();
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.consoleOn) {
        if (!s.console) s.console = MakeConsole();
        s.console->log(LevelOf(level), "{}", message);
    }
    if (s.file) ToFile(s, level, message);
    for (LogCapture* c : s.captures) c->Add(level, message);
}

std::string OlderFile(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / (p.stem().string() + ".1" + p.extension().string())).string();
}

void OpenFile(const std::string& path, FileLimits limits) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    DrainFile(s);
    try {
        s.fileSink = std::make_shared<GuardedFileSink>(path, limits);
        s.file = std::make_shared<spdlog::logger>("file", s.fileSink);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        s.file->flush_on(spdlog::level::err);
    } catch (const spdlog::spdlog_ex& e) {
        // When the sink's constructor throws, the previous file's logger and sink are still in
        // place. Clearing both leaves logging without a file rather than continuing in the old
        // one.
        s.file.reset();
        s.fileSink.reset();
        if (!s.console) s.console = MakeConsole();
        s.console->error("Cannot open log file {}: {}", path, e.what());
    }
}

void CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    DrainFile(s);
    s.file.reset();
    s.fileSink.reset();
}

namespace {
// Length of the valid UTF-8 sequence starting at s[i] (a multi-byte one), or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // Checked before the loop so that s[i + k] stays inside the view: a lone 0xC3 as the last byte
    // gives 0, while 0xC3 0xA9 gives 2.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

namespace {
// maxBytes limits the bytes read from value, not the length of the result: one control byte
// becomes four characters. A multi-byte character that starts before the limit is copied whole, so
// the cut may fall up to three bytes late. Quotes and backslashes are escaped even when quoted is
// false.
std::string Escaped(std::string_view value, size_t maxBytes, bool quoted) {
    std::string out = quoted ? "\"" : "";
    size_t i = 0;
    for (; i < value.size() && i < maxBytes;) {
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
                // Only this byte is consumed, so the next one is examined afresh and may begin a
                // valid character.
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
    // Stands after the closing quote, so it cannot be taken for part of the value: 200 plain
    // letters with a limit of 80 give 80 letters, the quote, then "... (200 bytes)".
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

// Taking the state lock waits for a Write in progress, so no line is added to a capture that is
// being destroyed.
LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

// Write calls this with the state lock held, so code holding mutex_ must not log, or the two locks
// would be taken in opposite orders.
void LogCapture::Add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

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

// Takes no lock itself because Count does, and mutex_ is not recursive.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// An empty part matches as soon as one line has been captured.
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
