/*
 * Copies a prefab's first root object into a live scene, reading the file on first use and keeping
 * the built template in a static map for later calls.
 */
#include "platform/core/prefabs.h"

#include <map>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_loader.h"

namespace gw {

namespace {
// Each template is read once and kept in a suspended scene of its own; copies come from it.
std::map<std::string, std::unique_ptr<Scene>>& Templates() {
    static std::map<std::string, std::unique_ptr<Scene>> templates;
    return templates;
}
}  // namespace

GameObject* Prefabs::Instantiate(const std::string& name, Transform* parent) {
    std::filesystem::path assets = Resources::AssetsFolder();
    // The key includes the assets folder, so the same name under another folder is a separate
    // template.
    std::string key = (assets / name).string();
    auto& templates = Templates();
    auto it = templates.find(key);
    if (it == templates.end()) {
        try {
            SceneBuild build(scene_files::ParsePrefab(assets, name));
            build.Step(1 << 30);
            // Stored only after a complete build, so a prefab that failed is read and logged again
            // on the next call.
            it = templates.emplace(key, build.Take()).first;
        } catch (const SceneFileError& e) {
            log::Error(e.what());
            return nullptr;
        }
    }
    const auto& roots = it->second->roots();
    if (roots.empty()) return nullptr;
    // A copy with a parent joins the parent's scene, which need not be the engine's current one.
    Scene& scene = parent ? parent->gameObject().scene() : Engine::Get().scene();
    return &scene.Instantiate(*roots.front(), parent);
}

void Prefabs::ClearCache() { Templates().clear(); }

}  // namespace gw
