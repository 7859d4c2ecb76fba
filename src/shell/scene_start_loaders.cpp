/*
 * Each component starts a scene load from OnStart, either directly through the scene manager or
 * through a linked loader. The target is a name set on the component or one read from the player
 * store under SceneToLoadKey, which must be written before that scene starts.
 */
#include "shell/scene_start_loaders.h"

#include "platform/core/reflect.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/player_state.h"
#include "shell/vant_application.h"

namespace gw {

// The default animation time of 1 gives a load after 1.2 seconds.
void VANTStartLoading::OnStart() { Invoke(&VANTStartLoading::StartLoading, AnimationTime + 0.2); }

void VANTStartLoading::StartLoading() { SceneManager::LoadScene(SceneToLoad); }

void VANTInGameLoading::OnStart() {
    SceneManager::LoadScene(PlayerState::GetString(VANTApplication::SceneToLoadKey));
}

void LoadCustomSceneOnStart::OnStart() {
    Loader->DemoSceneLoadAsync(PlayerState::GetString(VANTApplication::SceneToLoadKey));
}

void LoadCustomSceneOnStartWithSceneName::OnStart() { Loader->DemoSceneLoadAsync(SceneName); }

REGISTER_COMPONENT(VANTStartLoading, SceneToLoad, AnimationTime);
REGISTER_METHODS(VANTStartLoading, StartLoading);
REGISTER_COMPONENT(VANTInGameLoading);
REGISTER_COMPONENT(LoadCustomSceneOnStart, Loader);
REGISTER_COMPONENT(LoadCustomSceneOnStartWithSceneName, SceneName, Loader);

}  // namespace gw
