/*
 * Resolves relative names to paths under the persistent and packaged folders, and reads and writes
 * text files. A full write goes to a temporary neighbour that then replaces the target. Background
 * writes pass through one queue and one worker thread, which keeps their order. ReadText first
 * waits for the queue when a write of the same path is still pending, so it does not return text
 * that is about to be replaced.
 */
#include "platform/net/data_files.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/compat.h"
#include "platform/core/durable_file.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"

namespace gw::DataFiles {

namespace fs = std::filesystem;

fs::path PersistentFolder() {
    return RunConfig::Current().dataFolder;
}
// Stays empty without an assets folder, so Inside reports it; joining would give a plain relative
// "data" instead.
fs::path PackagedFolder() {
    const fs::path& assets = RunConfig::Current().assets;
    return assets.empty() ? fs::path() : assets / "data";
}

namespace {
// Works on the text of the name alone and does not touch the disk, so a returned path need not
// exist.
std::optional<fs::path> Inside(const fs::path& folder, std::string_view name) {
    if (folder.empty()) {
        log::Error("No data folder is set for {}", name);
        return std::nullopt;
    }
    fs::path rel(name);
    // Joining with an absolute path would discard the folder on the left.
    if (name.empty() || rel.is_absolute() || rel.has_root_name()) {
        log::Error("Refused data file name: {}", name);
        return std::nullopt;
    }
    // Compares whole parts: "a..b" passes, while "a/../b" is refused even though it would end up
    // inside.
    for (const auto& part : rel)
        if (part == "..") {
            log::Error("Refused data file name: {}", name);
            return std::nullopt;
        }
    return folder / rel;
}
}  // namespace

namespace {

// Downloaded files are written on a thread of their own: each write syncs the disk twice (the new bytes,
// then the folder), which must not stall a frame. Writes go out in the order handed over.
class Writer {
public:
    ~Writer() {
        {
            // Set under the lock, so the worker cannot miss it between testing its condition and
            // going to sleep.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();  // what was handed over is still written
    }

    // Starts the worker on the first write. done runs on the worker thread, or on the caller's
    // before Add returns when there is no thread, so it must cope with both.
    void Add(fs::path file, std::string text, std::function<void(bool)> done) {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable() && !noThread_) {
                try {
                    thread_ = std::thread([this] { Run(); });
                } catch (const std::system_error&) {
                    noThread_ = true;  // a build without threads writes here
                }
            }
            if (!noThread_) {
                jobs_.push_back({std::move(file), std::move(text), std::move(done)});
                wake_.notify_one();
                return;
            }
        }
        // Outside the lock, so done may hand over another write.
        const bool ok = WriteTextAtomic(file, text);
        if (done) done(ok);
    }

    // An empty queue is not enough: the last job has left it while still being written.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    // Paths are compared as spelled, so "a/./b" does not match a pending "a/b".
    bool Pending(const fs::path& file) {
        std::lock_guard lock(mutex_);
        if (busy_ && current_ == file) return true;
        return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.file == file; });
    }

private:
    struct Job {
        fs::path file;
        std::string text;
        std::function<void(bool)> done;
    };

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Reached with an empty queue only when stopping, so jobs queued before the stop are
            // written first.
            if (jobs_.empty()) break;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // The job is no longer in the queue, so Pending needs this copy to see it.
            current_ = job.file;
            // Released during the disk work, so handing over a write does not wait for a sync.
            lock.unlock();
            const bool ok = WriteTextAtomic(job.file, job.text);
            // busy_ is still set here, so WaitIdle returns only after the callback has finished.
            // The callback itself must therefore not wait for the queue, directly or by reading a
            // file that is still pending.
            if (job.done) job.done(ok);
            lock.lock();
            busy_ = false;
            current_.clear();
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    fs::path current_;
    bool busy_ = false;
    bool stop_ = false;
    bool noThread_ = !compat::kThreads;  // without threads (a browser page) every write is made here
    std::thread thread_;
};

// Being a static, it is destroyed at normal exit, which finishes the queued writes.
Writer& TheWriter() {
    static Writer writer;
    return writer;
}

}  // namespace


std::optional<fs::path> PersistentPath(std::string_view relativeName) {
    return Inside(PersistentFolder(), relativeName);
}
std::optional<fs::path> PackagedPath(std::string_view relativeName) {
    return Inside(PackagedFolder(), relativeName);
}

// An empty file gives an empty string; nullopt means missing or unreadable.
std::optional<std::string> ReadText(const fs::path& file) {
    // A write of this file handed to the worker lands first.
    if (TheWriter().Pending(file)) TheWriter().WaitIdle();
    // A folder, device or pipe in the file's place is unreadable, not an error that escapes (reading a
    // folder throws from the stream, and a pipe could block).
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool WriteTextAtomic(const fs::path& file, std::string_view text) {
    std::error_code ec;
    // An error here is not checked, as it shows up when the temporary file cannot be opened.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    // Appended to the full name, so "a.json" becomes "a.json.tmp" in the same folder. The name is
    // fixed for each target, so two writes of one file must not overlap.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Stream errors stick, so this one test covers opening, writing and flushing. The target
        // still holds its old content.
        if (!out) {
            log::Error("Could not write {}", temp.string());
            fs::remove(temp, ec);
            return false;
        }
    }
    std::string why;
    if (!durable::ReplaceWith(temp, file, why)) {
        log::Error("Could not replace {}: {}", file.string(), why);
        return false;
    }
    return true;
}

// Adds to the file in place, without a temporary copy, so a failed append can leave part of the
// line behind.
bool AppendLine(const fs::path& file, std::string_view line) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
    out.flush();
    if (!out) {
        log::Error("Could not append to {}", file.string());
        return false;
    }
    return true;
}

void WriteTextInBackground(const fs::path& file, std::string text, std::function<void(bool)> done) {
    TheWriter().Add(file, std::move(text), std::move(done));
}

void FinishBackgroundWrites() { TheWriter().WaitIdle(); }

}  // namespace gw::DataFiles
