/*
 * Hides its object once, at start, when the controller's level number is not in levels; an empty
 * list hides it everywhere.
 */
#include "gameplay/shown_in_levels.h"

#include <algorithm>

#include "gameplay/game_play_controller.h"
#include "platform/core/reflect.h"

namespace gw {

void ShownInLevels::OnStart() {
    const GamePlayController* g = GamePlayController::Registered();
    if (!g) return;
    if (std::find(levels.begin(), levels.end(), g->levelNo) == levels.end()) gameObject().Hide();
}

REGISTER_COMPONENT(ShownInLevels, levels);

}  // namespace gw
