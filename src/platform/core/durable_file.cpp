/*
 * Swaps a finished temp file into place in a fixed order: sync its bytes, rename it, sync the
 * folder. Each step that succeeds is reported to an optional hook.
 */
#include "platform/core/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/core/durable_sync.h"

namespace gw::durable {
namespace fs = std::filesystem;

namespace {
std::function<void(const std::string&)>& Hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void Step(const char* what, const fs::path& p) {
    if (Hook()) Hook()(std::string(what) + " " + p.string());
}

bool Sync(const fs::path& p, int flags, std::string& error) {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + p.string() + " to sync it: " + std::strerror(errno);
        return false;
    }
    int rc;
    // A signal can interrupt fsync, so only EINTR is retried.
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Kept before close, which may overwrite errno.
    int err = errno;
    ::close(fd);
    if (rc != 0) {
        error = "cannot sync " + p.string() + ": " + std::strerror(err);
        return false;
    }
    Step("sync", p);
    return true;
}
}  // namespace

void SetStepHook(std::function<void(const std::string&)> hook) {
    Hook() = std::move(hook);
}

bool ReplaceWith(const fs::path& temp, const fs::path& file, std::string& error) {
    std::error_code ec;
    if (!Sync(temp, O_RDONLY, error)) {
        fs::remove(temp, ec);
        return false;
    }
    // The rename replaces the old file in one step, so readers see either the old or the new one.
    fs::rename(temp, file, ec);
    if (ec) {
        error = "cannot move " + temp.string() + " over " + file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    Step("rename", file);
    // A bare name such as "a.dat" has an empty parent path, so the current folder is synced.
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // The new file is in place; a folder that cannot be synced only loses durability, not the data.
    const bool synced = Sync(folder, O_RDONLY | O_DIRECTORY, error);
    // Told even when the folder sync failed, because the rename has already changed the folder.
    DataFolderCommitted();
    return synced;
}

}  // namespace gw::durable
