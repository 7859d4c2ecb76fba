#pragma once
// Level selection: the tapped level tile visibly becomes the selected one (a frame moves onto it) and the
// title names it. On the first frame the stored level's tile is pressed when it is playable (else the
// first tile), so the title, the frame and the level the play button starts always agree.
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

    void OnFrame() override;
    void SelectTile(int level);
    int selected() const { return selected_; }

private:
    GameObject* Tile(int level) const;
    bool pressedStart_ = false;
    int selected_ = -1;
};

}  // namespace gw
