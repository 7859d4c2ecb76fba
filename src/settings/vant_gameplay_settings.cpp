/*
 * Holds the one settings object of the run and finds the resource it is read from. Instance loads
 * it on first use and falls back to defaults, so callers always get an object. SetShared replaces
 * it, which ends the life of the object that earlier references point to.
 */
#include "settings/vant_gameplay_settings.h"

#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_loader.h"
#include "platform/storage/data_folders.h"

namespace gw {

namespace {

std::unique_ptr<VANTGameplaySettings>& Shared() {
    static std::unique_ptr<VANTGameplaySettings> shared;
    return shared;
}

std::string AssetsFolder() {
    const RunConfig& config = RunConfig::Current();
    // The run configuration wins over the current data folders, and the default folder comes last.
    if (!config.assets.empty()) return config.assets.string();
    if (DataFolders::HasCurrent()) return DataFolders::Current().assets.string();
    return DataFolders::DefaultAssets().string();
}

}  // namespace

std::unique_ptr<VANTGameplaySettings> VANTGameplaySettings::LoadResource(const std::string& assetsFolder) {
    // A missing resource is no error: the defaults apply. Anything else goes through the platform's one
    // resource reader, with its errors.
    const std::filesystem::path file =
        std::filesystem::path(assetsFolder) / "resources" / (std::string(GameplaySettingsResourceName) + ".json");
    std::error_code ec;
    // With the error code overload, a failed lookup does not throw and counts as missing.
    if (!std::filesystem::exists(file, ec)) return nullptr;
    auto settings = std::make_unique<VANTGameplaySettings>();
    std::string error;
    if (!scene_files::ReadResource(assetsFolder, GameplaySettingsResourceName, TypeOf<VANTGameplaySettings>(),
                                   settings.get(), error)) {
        log::Error(error);
        // The half-filled object is dropped, so values from a failed read never mix with defaults.
        return nullptr;
    }
    return settings;
}

VANTGameplaySettings& VANTGameplaySettings::Instance() {
    auto& shared = Shared();
    if (!shared) shared = LoadResource(AssetsFolder());
    // The defaults are kept as the shared object, so a failed load is not tried again on each
    // call.
    if (!shared) shared = std::make_unique<VANTGameplaySettings>();
    return *shared;
}

void VANTGameplaySettings::SetShared(std::unique_ptr<VANTGameplaySettings> settings) {
    // Passing null makes the next Instance call load again.
    Shared() = std::move(settings);
}

// Looks without loading, unlike Instance.
bool VANTGameplaySettings::loaded() { return Shared() != nullptr; }

}  // namespace gw
