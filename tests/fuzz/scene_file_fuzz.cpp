// Feeds arbitrary bytes to the scene file reader the way a damaged or crafted scene file arrives: parse,
// check, build the objects (suspended, so no hook runs) and throw them away. A refusal is fine; a crash,
// hang, overflow or out-of-bounds read is not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path assets = [] {
        gw::log::SetConsole(false);
        gw::RunConfig config;
        config.assets = std::filesystem::path(GW_SOURCE_DIR) / "assets";
        gw::RunConfig::SetCurrent(config);
        return config.assets;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        gw::SceneBuild build(gw::scene_files::ParseSceneText(assets, "Fuzz", text));
        build.Step(1 << 30);
        std::unique_ptr<gw::Scene> scene = build.Take();
    } catch (const gw::SceneFileError&) {
    }
    return 0;
}
