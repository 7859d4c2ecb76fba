/*
 * Turns optional path overrides into the folders of a run and holds the result for the whole
 * process. Resolve only computes paths, Prepare builds on it and tests the persistent folder by
 * writing to it, and SetCurrent fills the slot that Current reads. SetCurrent has to come before
 * Current, which throws while the slot is empty.
 */
#include "platform/storage/data_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gw {
namespace fs = std::filesystem;

namespace {

std::unique_ptr<DataFolders>& CurrentSlot() {
    static std::unique_ptr<DataFolders> current;
    return current;
}

[[noreturn]] void FolderError(const fs::path& folder, const std::string& why) {
    throw std::runtime_error("Data folder " + folder.string() + " cannot be used: " + why);
}

// Creating the folder is not enough: a read-only mount or foreign owner only shows when writing.
void ProbeWritable(const fs::path& folder) {
    // The process id in the name keeps two instances starting together from deleting each other's
    // probe.
    fs::path probe = folder / (".write-test-" + std::to_string(::getpid()));
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) {
        FolderError(folder, std::strerror(errno));
    }
    bool ok = std::fputc('x', f) != EOF;
    // fputc may only fill the buffer, so a full disk can first show when fclose writes it out.
    // fclose stands first in the condition so that it runs even after a failed fputc.
    ok = std::fclose(f) == 0 && ok;
    // Saved before remove, which may overwrite errno.
    int err = errno;
    std::error_code ec;
    fs::remove(probe, ec);
    if (!ok) {
        FolderError(folder, std::strerror(err));
    }
}

}  // namespace

fs::path DataFolders::DefaultPersistent() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // XDG base directories: relative values are to be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "groundworks";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // getpwuid returns null for a user without an account entry; home then stays null for the
        // check below.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) {
        throw std::runtime_error("No data folder: neither XDG_DATA_HOME nor HOME is set");
    }
    return fs::path(home) / ".local" / "share" / "groundworks";
}

fs::path DataFolders::DefaultAssets() {
    return fs::path(GW_SOURCE_DIR) / "assets";
}

DataFolders DataFolders::Resolve(const std::optional<fs::path>& dataDir,
                                 const std::optional<fs::path>& assetsDir) {
    DataFolders f;
    // An empty override counts as absent.
    f.persistent = dataDir && !dataDir->empty() ? *dataDir : DefaultPersistent();
    f.assets = assetsDir && !assetsDir->empty() ? *assetsDir : DefaultAssets();
    // Follows the assets override: assets at /x gives /x/data.
    f.packaged = f.assets / "data";
    return f;
}

DataFolders DataFolders::Prepare(const std::optional<fs::path>& dataDir,
                                 const std::optional<fs::path>& assetsDir) {
    DataFolders f = Resolve(dataDir, assetsDir);

    std::error_code ec;
    fs::create_directories(f.persistent, ec);
    if (ec) {
        FolderError(f.persistent, ec.message());
    }
    if (!fs::is_directory(f.persistent, ec)) {
        FolderError(f.persistent, "not a directory");
    }
    ProbeWritable(f.persistent);
    return f;
}

const DataFolders& DataFolders::Current() {
    auto& slot = CurrentSlot();
    if (!slot) {
        throw std::logic_error("DataFolders::Current() used before the runner set the data folders");
    }
    return *slot;
}

void DataFolders::SetCurrent(DataFolders folders) {
    // Destroys the earlier object, so a reference from Current must not be kept across this call.
    CurrentSlot() = std::make_unique<DataFolders>(std::move(folders));
}

bool DataFolders::HasCurrent() {
    return CurrentSlot() != nullptr;
}

}  // namespace gw
