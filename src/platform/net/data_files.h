#pragma once
// Whole-file text access in the game's two data folders. A write goes to a temporary file beside the target
// and is renamed over it, synced before and after, so neither a crash nor power loss leaves a half-written file.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw::DataFiles {

// The folders of this run (from the runner's configuration).
std::filesystem::path PersistentFolder();
std::filesystem::path PackagedFolder();

// Refuses absolute names and names that climb out of the folder ("..").
std::optional<std::filesystem::path> PersistentPath(std::string_view relativeName);
std::optional<std::filesystem::path> PackagedPath(std::string_view relativeName);

// The file's bytes, or none when it is missing or unreadable.
std::optional<std::string> ReadText(const std::filesystem::path& file);
// Temp file + rename; false (logged) on failure, leaving any old file as it was.
bool WriteTextAtomic(const std::filesystem::path& file, std::string_view text);
// The same on the data files' worker thread, returning at once: the write syncs the disk twice, which a
// frame must not wait for. Writes are made in the order handed over; done (if any) hears the outcome on the
// worker. A read of a file waits for its pending write. Where no thread can be started it writes here.
void WriteTextInBackground(const std::filesystem::path& file, std::string text,
                           std::function<void(bool)> done = {});
// Blocks until every write handed to the worker is made (at quit; tests).
void FinishBackgroundWrites();
// Appends one line (a newline is added); false (logged) on failure.
bool AppendLine(const std::filesystem::path& file, std::string_view line);

}  // namespace gw::DataFiles
