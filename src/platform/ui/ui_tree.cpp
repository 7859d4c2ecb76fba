#include "platform/ui/ui_tree.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/mask.h"
#include "platform/ui/ui_placement.h"

namespace gw {
namespace {

void FindCanvases(GameObject& g, std::vector<GameObject*>& out) {
    if (!g.shownInHierarchy()) return;
    if (ui_detail::IsRootCanvas(g)) {
        out.push_back(&g);
        return;
    }
    for (Transform* ch : g.transform().children()) FindCanvases(ch->gameObject(), out);
}

struct Walk {
    std::vector<UiNode>& out;
    const Canvas* canvas;
    float scale;

    void Visit(GameObject& g, const Rect& rect, const Rect& clip, float alpha, bool blocks, bool interactable) {
        if (const CanvasGroup* group = g.GetComponent<CanvasGroup>(); group && group->enabled()) {
            alpha *= group->alpha;
            blocks = blocks && group->blocksRaycasts;
            interactable = interactable && group->interactable;
        }
        Rect screen{rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
        out.push_back({&g, canvas, screen, clip, alpha, scale, blocks, interactable, canvas->sortOrder});
        Rect childClip = clip;
        if (const Mask* mask = g.GetComponent<Mask>(); mask && mask->enabled()) childClip = clip.Intersect(screen);
        for (Transform* ch : g.transform().children()) {
            GameObject& c = ch->gameObject();
            if (!c.shown()) continue;
            Visit(c, ui_detail::PlaceChild(rect, g, c), childClip, alpha, blocks, interactable);
        }
    }
};

}  // namespace

std::vector<UiNode> BuildUiTree(Scene& scene, Vec2 screenSize) {
    std::vector<GameObject*> canvases;
    for (GameObject* root : scene.roots()) FindCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<Canvas>()->sortOrder < b->GetComponent<Canvas>()->sortOrder;
    });
    std::vector<UiNode> nodes;
    Rect screen{0, 0, screenSize.x, screenSize.y};
    for (GameObject* g : canvases) {
        const Canvas* c = g->GetComponent<Canvas>();
        float scale = Canvas::ScaleFor(screenSize, c->referenceResolution, c->matchWidthOrHeight);
        Walk walk{nodes, c, scale};
        walk.Visit(*g, {0, 0, screenSize.x / scale, screenSize.y / scale}, screen, 1, true, true);
    }
    return nodes;
}

}  // namespace gw
