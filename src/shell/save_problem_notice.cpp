#include "shell/save_problem_notice.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace gw {

REGISTER_SYSTEM(SaveProblemNotice, 960, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<SaveProblemNotice>();
});

void SaveProblemNotice::OnBeginFrame() {
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    const bool problem = !PlayerState::Shared().saveProblem().empty();
    if (GameObject* on = notice_.get()) {
        if (!problem) {
            on->scene().Destroy(on);
            notice_ = nullptr;
        }
        return;
    }
    if (!problem) return;
    Scene& scene = engine->scene();
    GameObject& root = scene.CreateObject(kObjectName);
    notice_ = &root;
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortOrder = 1000;  // above every scene canvas

    // A slim line near the top centre, below the banner and the HUD's top rows in either orientation: it stays
    // as long as the fault does, so it keeps clear of the driving controls along the bottom.
    GameObject& panel = scene.CreateObject("Panel", &root.transform());
    auto& rect = panel.AddComponent<RectTransform>();
    rect.anchorMin = {0.5f, 1};
    rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    rect.anchoredPosition = {0, -166};
    rect.sizeDelta = {kWidth, 34};
    auto& back = panel.AddComponent<Image>();
    back.color = {0.1f, 0.1f, 0.12f, 0.88f};
    back.raycastTarget = false;  // never takes a press meant for the game

    GameObject& label = scene.CreateObject("Text", &panel.transform());
    auto& lrect = label.AddComponent<RectTransform>();
    lrect.anchorMin = {0, 0};
    lrect.anchorMax = {1, 1};
    lrect.sizeDelta = {-16, -4};
    auto& text = label.AddComponent<Text>();
    text.text = kText;
    text.fontSize = 19;
    text.alignment = TextAnchor::MiddleCenter;
    text.color = Color::White();
    text.raycastTarget = false;
}

}  // namespace gw
