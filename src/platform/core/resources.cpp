/*
 * Passes resource requests to the scene file reader, resolving the assets folder on each call and
 * turning a failed read into a logged error plus false or nullopt.
 */
#include "platform/core/resources.h"

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_loader.h"

namespace gw {

std::filesystem::path Resources::AssetsFolder() {
    const auto& assets = RunConfig::Current().assets;
    return assets.empty() ? std::filesystem::path("assets") : assets;
}

bool Resources::LoadInto(const std::string& name, const TypeDesc& type, void* dst) {
    std::string error;
    // The reader gets dst untyped, so it must point at an object of the type described.
    if (scene_files::ReadResource(AssetsFolder(), name, type, dst, error)) return true;
    log::Error(error);
    return false;
}

std::optional<std::string> Resources::LoadText(const std::string& name, const std::string& type) {
    std::string text, error;
    if (scene_files::ReadResourceText(AssetsFolder(), name, type, text, error)) return text;
    log::Error(error);
    return std::nullopt;
}

}  // namespace gw
