/*
 * Takes the player back from the store by reading the scene name that the opening screen, such as
 * level selection, stored before loading it, with a logged fallback when the name is empty.
 */
#include "progression/store_front.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/storage/player_state.h"
#include "progression/progression_services.h"

namespace gw {

void StoreFront::StoreBackPressed() {
    std::string back = PlayerState::GetString("StoreBackScene");
    // An empty name would send the loading scene nowhere.
    if (back.empty()) {
        log::Error("No StoreBackScene stored; going back to MainMenu");
        back = "MainMenu";
    }
    LevelLoader::LoadLevel(back);
}

REGISTER_COMPONENT(StoreFront);
REGISTER_METHODS(StoreFront, StoreBackPressed);

}  // namespace gw
