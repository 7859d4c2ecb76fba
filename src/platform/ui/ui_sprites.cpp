/*
 * Keeps one process-wide lookup that turns sprite names into textures; with none installed, or for
 * an empty name, Find returns nothing.
 */
#include "platform/ui/ui_sprites.h"

namespace gw {
namespace {
UiSprites::Lookup& Current() {
    static UiSprites::Lookup lookup;
    return lookup;
}
}  // namespace

void UiSprites::SetLookup(Lookup lookup) { Current() = std::move(lookup); }

std::optional<SpriteInfo> UiSprites::Find(const std::string& sprite) {
    if (sprite.empty() || !Current()) return std::nullopt;
    return Current()(sprite);
}

}  // namespace gw
