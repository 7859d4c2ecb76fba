/*
 * Routes a level change through the loading scene, storing the target's name first so that it is
 * there when the loading scene reads it.
 */
#include "shell/vant_application.h"

#include "platform/core/reflect.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/player_state.h"

namespace gw {

void VANTApplication::LoadLevel(const std::string& name) {
    PlayerState::SetString(SceneToLoadKey, name);
    SceneManager::LoadScene(std::string(GameLoadingScene));
}

REGISTER_COMPONENT(SceneFlowButtons);
REGISTER_METHODS(SceneFlowButtons, LoadLevelNonStatic);

}  // namespace gw
