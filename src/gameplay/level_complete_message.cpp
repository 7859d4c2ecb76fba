/*
 * When its object is enabled, this picks one of two lines from the stored level numbers and puts
 * it into the Text on the same object, if there is one.
 */
#include "gameplay/level_complete_message.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/storage/player_state.h"
#include "platform/ui/text.h"

namespace gw {

bool LevelCompleteMessage::OnLastLevel() {
    // Level numbers start at zero: with TotalLevels at 6, SelectedLevel 5 gives true and 4 gives
    // false.
    return PlayerState::GetInt("SelectedLevel") >= PlayerState::GetInt("TotalLevels") - 1;
}

void LevelCompleteMessage::OnEnable() {
    if (Text* t = gameObject().GetComponent<Text>())
        t->SetText(OnLastLevel() ? lastLevelText : nextLevelText);
}

REGISTER_COMPONENT(LevelCompleteMessage, nextLevelText, lastLevelText);

}  // namespace gw
