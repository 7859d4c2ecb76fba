/*
 * Marks the tapped level tile by moving one shared frame under it and writing its number into the
 * title. Tiles are found by child index in the first visible style row.
 */
#include "shell/level_tile_highlight.h"

#include "platform/core/reflect.h"

namespace gw {

GameObject* LevelTileHighlight::Tile(int level) const {
    for (const auto& style : Styles) {
        GameObject* row = style.get();
        if (!row || !row->shownInHierarchy()) continue;
        // Only the first shown row counts. With 10 tiles, levels 0 to 9 are valid and 10 gives
        // null, which makes SelectTile keep the previous selection.
        if (level < 0 || level >= row->transform().childCount()) return nullptr;
        return &row->transform().GetChild(level)->gameObject();
    }
    return nullptr;
}

void LevelTileHighlight::OnStart() {
    if (GameObject* marker = Marker.get()) marker->Hide();
}

void LevelTileHighlight::SelectTile(int level) {
    GameObject* tile = Tile(level);
    if (!tile) return;
    selected_ = level;
    if (GameObject* marker = Marker.get()) {
        marker->transform().SetParent(&tile->transform(), false);
        marker->Show();
    }
    if (Text* title = Title.get()) title->SetText(TitlePrefix + std::to_string(level));
}

REGISTER_COMPONENT(LevelTileHighlight, Styles, Marker, Title, TitlePrefix);
REGISTER_METHODS(LevelTileHighlight, SelectTile);

}  // namespace gw
