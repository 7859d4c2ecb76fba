#pragma once
// The loading screen: fades the black cover out and the loading panel in, waits a second, then loads the
// target scene in the background while a bar, a caption mask and a percentage follow the progress.
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/text.h"
#include "shell/hdk_ui_fade.h"

namespace gw {

class ASyncSceneLoader : public Behaviour {
public:
    Link<HDK_UIFade> BlackGui;
    Link<HDK_UIFade> LoadingScreen;
    Link<GameObject> LoadingScaleImage;     // optional: carries the filled progress image
    Link<GameObject> LoadingTextMaskImage;  // optional: its x scale follows progress
    Link<Text> LoadingPercentage;

    void DemoSceneLoadAsync(std::string scene);
    const std::shared_ptr<AsyncSceneLoad>& asyncLoad() const { return async; }

    void OnFrame() override;

private:
    Routine CompleteDemoLoading(std::string scene);
    std::shared_ptr<AsyncSceneLoad> async;
};

}  // namespace gw
