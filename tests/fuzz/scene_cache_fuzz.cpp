// Feeds arbitrary bytes to the scene cache reader as the body of a cache of a small scene, the way a
// crafted cache would arrive: framed with a good checksum, the right version, component types and sources,
// so every input reaches the reader of the objects. The load then builds the scene from the cache, or
// refuses the cache and reads the scene file. A refusal is fine; a crash, hang, overflow or out-of-bounds
// read is not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/scene_cache.h"
#include "platform/core/scene_loader.h"

namespace {

struct Folders {
    std::filesystem::path assets, cache, file;
    std::vector<gw::scene_cache::Source> sources;
    Folders() {
        gw::log::SetConsole(false);
        const auto base = std::filesystem::temp_directory_path() / ("gw-scene-cache-fuzz-" + std::to_string(::getpid()));
        assets = base / "assets";
        cache = base / "cache";
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(cache);
        const std::string text = R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}]}]})";
        std::ofstream(assets / "scenes" / "Fuzz.json", std::ios::binary) << text;
        sources.push_back({"scenes/Fuzz.json", text.size(), gw::scene_cache::Hash(text)});
        file = gw::scene_files::CachePath(cache, "Fuzz");
        gw::RunConfig config;
        config.assets = std::filesystem::path(GW_SOURCE_DIR) / "assets";
        gw::RunConfig::SetCurrent(config);
    }
    ~Folders() {
        std::error_code ec;
        std::filesystem::remove_all(assets.parent_path(), ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folders folders;
    const std::string body(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folders.file, std::ios::binary | std::ios::trunc);
        const std::string bytes =
            gw::scene_cache::Frame(gw::scene_cache::TypesFingerprint(), folders.sources, body);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        std::unique_ptr<gw::Scene> scene = gw::scene_files::LoadScene(folders.assets, "Fuzz", folders.cache);
    } catch (const gw::SceneFileError&) {
    }
    return 0;
}
