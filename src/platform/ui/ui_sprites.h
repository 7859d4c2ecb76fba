#pragma once
// Sprite names to textures. The renderer installs the lookup (its textures by resource name, downloaded
// images too); headless runs have none, and images draw untextured.
#include <functional>
#include <optional>
#include <string>

namespace gw {

struct SpriteInfo {
    void* texture = nullptr;  // the renderer's texture id, handed to the draw list as is
    int width = 0, height = 0;
};

struct UiSprites {
    using Lookup = std::function<std::optional<SpriteInfo>(const std::string& sprite)>;
    static void SetLookup(Lookup lookup);
    static std::optional<SpriteInfo> Find(const std::string& sprite);
};

}  // namespace gw
