#pragma once
// The components that start a scene change when their scene starts: the splash delay of the start scene
// and the loaders of the loading scene.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "shell/async_scene_loader.h"

namespace gw {

// Start scene: loads SceneToLoad once the splash animation is over.
class VANTStartLoading : public Behaviour {
public:
    std::string SceneToLoad = "MainMenu";
    float AnimationTime = 1;

    void OnStart() override;
    void StartLoading();
};

// Loading scene: loads the stored target at once.
class VANTInGameLoading : public Behaviour {
public:
    void OnStart() override;
};

// Loading scene: loads the stored target behind the loading screen.
class LoadCustomSceneOnStart : public Behaviour {
public:
    Link<ASyncSceneLoader> Loader;
    void OnStart() override;
};

// Start scene alternative: loads SceneName behind the loading screen.
class LoadCustomSceneOnStartWithSceneName : public Behaviour {
public:
    std::string SceneName = "MainMenu";
    Link<ASyncSceneLoader> Loader;
    void OnStart() override;
};

}  // namespace gw
