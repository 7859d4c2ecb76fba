#pragma once
// Where the game keeps its files: the persistent data folder (player state, log, the local copy of the ad
// settings, analytics) and the packaged data folder shipped with the assets. The runner prepares them once at
// start-up from --data-dir and --assets and installs them as the current folders.
#include <filesystem>
#include <optional>

namespace gw {

struct DataFolders {
    std::filesystem::path persistent;  // written by the game
    std::filesystem::path packaged;    // read-only, <assets>/data
    std::filesystem::path assets;

    // $XDG_DATA_HOME/groundworks when XDG_DATA_HOME is an absolute path, else ~/.local/share/groundworks.
    static std::filesystem::path DefaultPersistent();
    // The source tree's assets/ folder.
    static std::filesystem::path DefaultAssets();

    // Fills in the defaults for absent overrides, touching nothing.
    static DataFolders Resolve(const std::optional<std::filesystem::path>& dataDir = std::nullopt,
                               const std::optional<std::filesystem::path>& assetsDir = std::nullopt);
    // Resolve, then create the persistent folder and check that a file can be written in it. A folder that
    // cannot be created or written is a std::runtime_error naming it.
    static DataFolders Prepare(const std::optional<std::filesystem::path>& dataDir = std::nullopt,
                               const std::optional<std::filesystem::path>& assetsDir = std::nullopt);

    // The folders of this run. Reading them before SetCurrent is a std::logic_error, so no test ever writes
    // into the player's real data folder by accident.
    static const DataFolders& Current();
    static void SetCurrent(DataFolders folders);
    static bool HasCurrent();
};

}  // namespace gw
