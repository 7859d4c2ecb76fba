#pragma once
// Level selection: the tapped level tile visibly becomes the selected one (a frame moves onto it) and the
// title names it. Until a tile is tapped no tile is framed: the play button then starts level 0, and no
// tile is pressed on the player's behalf.
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"

namespace gw {

class LevelTileHighlight : public Behaviour {
public:
    Array<Link<GameObject>> Styles;  // the tile rows of the styles; the shown one is used
    Link<GameObject> Marker;         // the selection frame, moved onto the selected tile
    Link<Text> Title;
    std::string TitlePrefix = "Level ";

    void OnStart() override;
    void SelectTile(int level);
    int selected() const { return selected_; }

private:
    GameObject* Tile(int level) const;
    int selected_ = -1;
};

}  // namespace gw
