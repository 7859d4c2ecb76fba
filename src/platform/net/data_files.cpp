/*
 * Builds paths inside the two data folders and reads, replaces or appends text files.
 * PersistentPath and PackagedPath pass names through Inside, which checks them; the read and write
 * functions take a finished path as it is and do not check which folder it lies in. Failed reads
 * and writes are reported as nullopt or false.
 */
#include "platform/net/data_files.h"

#include <fstream>
#include <system_error>

#include "platform/core/durable_file.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"

namespace gw::DataFiles {

namespace fs = std::filesystem;

fs::path PersistentFolder() {
    return RunConfig::Current().dataFolder;
}
fs::path PackagedFolder() {
    const fs::path& assets = RunConfig::Current().assets;
    // Without the empty check, an unset assets path would give the relative path "data", looked up
    // in the working directory.
    return assets.empty() ? fs::path() : assets / "data";
}

namespace {
std::optional<fs::path> Inside(const fs::path& folder, std::string_view name) {
    if (folder.empty()) {
        log::Error("No data folder is set for {}", name);
        return std::nullopt;
    }
    fs::path rel(name);
    // Joining an absolute name would drop the folder and use the name alone.
    if (name.empty() || rel.is_absolute() || rel.has_root_name()) {
        log::Error("Refused data file name: {}", name);
        return std::nullopt;
    }
    // Compared part by part: "a..b" is accepted, while "a/../b" is refused even though it stays
    // inside.
    for (const auto& part : rel)
        if (part == "..") {
            log::Error("Refused data file name: {}", name);
            return std::nullopt;
        }
    return folder / rel;
}
}  // namespace

std::optional<fs::path> PersistentPath(std::string_view relativeName) {
    return Inside(PersistentFolder(), relativeName);
}
std::optional<fs::path> PackagedPath(std::string_view relativeName) {
    return Inside(PackagedFolder(), relativeName);
}

std::optional<std::string> ReadText(const fs::path& file) {
    // A folder, device or pipe in the file's place is unreadable, not an error that escapes (reading a
    // folder throws from the stream, and a pipe could block).
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        // An empty file gives an empty string, not nullopt.
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool WriteTextAtomic(const fs::path& file, std::string_view text) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    // Added to the file name, so "save.json" gives "save.json.tmp" in the same folder, where a
    // rename need not cross file systems.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the test so that a full disk shows up here, while the old file is still
        // untouched. A folder or temporary file that could not be created is caught by the same
        // test.
        out.flush();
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

bool AppendLine(const fs::path& file, std::string_view line) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Append mode creates a missing file and keeps the lines already there.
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

}  // namespace gw::DataFiles
