#include "shell/async_scene_loader.h"

#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace gw {

void ASyncSceneLoader::DemoSceneLoadAsync(std::string scene) {
    LoadingPercentage->SetText("0");
    LoadingScreen->gameObject().Show();
    // The caller may come from a paused scene, and the waits below run in scaled time.
    Time::SetTimeScale(1);
    BlackGui->FadeOut();
    StartRoutine(CompleteDemoLoading(std::move(scene)));
}

Routine ASyncSceneLoader::CompleteDemoLoading(std::string scene) {
    auto* group = LoadingScreen->gameObject().GetComponent<CanvasGroup>();
    if (!group) throw std::runtime_error("the loading screen has no canvas group");
    group->blocksRaycasts = true;
    LoadingScreen->FadeIn();
    co_await Wait(1);
    async = SceneManager::LoadSceneAsync(scene);
    // A refused name is logged by the scene manager; the loading scene stays.
    if (!async) co_return;
    async->allowSceneActivation = true;
    for (;;) {
        if (async->isDone()) co_return;
        float progress = async->progress();
        // The load reports 0.9 when it is complete, so the bar and mask read full there.
        if (LoadingScaleImage) {
            if (auto* image = LoadingScaleImage->GetComponent<Image>()) image->fillAmount = progress + 0.1f;
        }
        if (LoadingTextMaskImage) {
            Transform& t = LoadingTextMaskImage->transform();
            Vec3 s = t.localScale();
            t.SetLocalScale({progress + 0.1f, s.y, s.z});
        }
        if (progress >= 0.9f) co_return;
        co_await NextFrame();
    }
}

void ASyncSceneLoader::OnFrame() {
    if (!async) return;
    LoadingPercentage->SetText(std::to_string(static_cast<int>(async->progress() * 100.0f)));
}

REGISTER_COMPONENT(ASyncSceneLoader, BlackGui, LoadingScreen, LoadingScaleImage, LoadingTextMaskImage,
                   LoadingPercentage);
REGISTER_METHODS(ASyncSceneLoader, DemoSceneLoadAsync);

}  // namespace gw
