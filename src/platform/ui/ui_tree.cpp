/*
 * Flattens the shown canvases of a scene into a list of nodes in draw order. BuildUiTree collects
 * the root canvases, sorts them and walks each from parent to child, handing rect, clip, alpha and
 * interaction flags down. CurrentUiTree keeps one such list for the process, along with the raw
 * values it was computed from. While the scene, its hierarchy version, the screen size and those
 * values stay equal, a call costs a read and a compare per node instead of a new layout.
 */
#include "platform/ui/ui_tree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/mask.h"
#include "platform/ui/ui_placement.h"

namespace gw {
namespace {

// The search stops at a root canvas because the walk covers what lies below it, nested canvases
// included; going on would list their objects twice.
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

    void Visit(GameObject& g, const Rect& rect, const Rect& clip, float alpha, bool blocks,
               bool interactable) {
        // Applied before the node is stored, so a group acts on its own object too. Nested groups
        // of 0.5 and 0.5 give 0.25, and a flag that is off above cannot be turned on again below.
        if (const CanvasGroup* group = g.GetComponent<CanvasGroup>(); group && group->enabled()) {
            alpha *= group->alpha;
            blocks = blocks && group->blocksRaycasts;
            interactable = interactable && group->interactable;
        }
        // Only the stored rect is in pixels; children are placed from the unscaled one, or the
        // scale would be applied again at each level.
        Rect screen{rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
        out.push_back({&g, canvas, screen, clip, alpha, scale, blocks, interactable, canvas->sortOrder});
        // A mask narrows the clip of its children only; its own node keeps the clip it inherited.
        Rect childClip = clip;
        if (const Mask* mask = g.GetComponent<Mask>(); mask && mask->enabled())
            childClip = clip.Intersect(screen);
        for (Transform* ch : g.transform().children()) {
            GameObject& c = ch->gameObject();
            if (!c.shown()) continue;
            Visit(c, ui_detail::PlaceChild(rect, g, c), childClip, alpha, blocks, interactable);
        }
    }
};

// Everything of one node that its own rect and its children's rects are computed from, besides the
// hierarchy itself (which the scene's hierarchy version covers). Compared byte for byte, so NaNs compare too.
struct Inputs {
    // 4 values of local placement, 10 of the rect, 3 of the group, 6 of the layout and 5 of the
    // canvas. A further input needs more room here and its own slots in Read.
    std::array<float, 28> v{};
};

struct Sources {
    const Transform* transform = nullptr;
    const RectTransform* rect = nullptr;
    const CanvasGroup* group = nullptr;
    const LayoutGroup* layout = nullptr;
    const Canvas* canvas = nullptr;
};

Sources SourcesOf(const GameObject& g) {
    return {&g.transform(), g.GetComponent<RectTransform>(), g.GetComponent<CanvasGroup>(),
            g.GetComponent<LayoutGroup>(), g.GetComponent<Canvas>()};
}

Inputs Read(const Sources& s) {
    Inputs in;
    std::size_t i = 0;
    auto put = [&](std::initializer_list<float> values) {
        for (float f : values) in.v[i++] = f;
    };
    // A missing component still takes up its slots, left at zero, so the values after it keep
    // their places.
    auto none = [&](std::size_t n) { i += n; };
    Vec3 lp = s.transform->localPosition(), ls = s.transform->localScale();
    put({lp.x, lp.y, ls.x, ls.y});
    if (const RectTransform* r = s.rect) {
        put({r->anchorMin.x, r->anchorMin.y, r->anchorMax.x, r->anchorMax.y, r->pivot.x, r->pivot.y,
             r->anchoredPosition.x, r->anchoredPosition.y, r->sizeDelta.x, r->sizeDelta.y});
    } else {
        none(10);
    }
    if (const CanvasGroup* g = s.group) {
        put({g->alpha, g->blocksRaycasts ? 1.0f : 0.0f, g->interactable ? 1.0f : 0.0f});
    } else {
        none(3);
    }
    if (const LayoutGroup* l = s.layout) {
        put({l->spacing, static_cast<float>(l->padding.left), static_cast<float>(l->padding.right),
             static_cast<float>(l->padding.top), static_cast<float>(l->padding.bottom),
             static_cast<float>(l->childAlignment)});
    } else {
        none(6);
    }
    if (const Canvas* c = s.canvas) {
        put({c->referenceResolution.x, c->referenceResolution.y, c->matchWidthOrHeight,
             c->matchShorterSide ? 1.0f : 0.0f, static_cast<float>(c->sortOrder)});
    }
    return in;
}

struct TreeCache {
    const Scene* scene = nullptr;
    std::uint64_t version = 0;
    Vec2 screen{};
    std::vector<UiNode> nodes;
    std::vector<Sources> sources;
    std::vector<Inputs> inputs;

    bool Valid(const Scene& s, Vec2 size) const {
        // Checked before the loop, since the stored component pointers may only be followed while
        // the hierarchy is the one they were taken from.
        if (scene != &s || version != s.hierarchyVersion() || !(screen == size)) return false;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            Inputs now = Read(sources[i]);
            if (std::memcmp(now.v.data(), inputs[i].v.data(), sizeof(float) * now.v.size()) != 0)
                return false;
        }
        return true;
    }
};

}  // namespace

const std::vector<UiNode>& CurrentUiTree(Scene& scene, Vec2 screenSize) {
    // There is a single cache, so calls that alternate between two scenes or screen sizes rebuild
    // the tree each time.
    static TreeCache cache;
    if (cache.Valid(scene, screenSize)) return cache.nodes;
    cache.nodes = BuildUiTree(scene, screenSize);
    cache.scene = &scene;
    cache.version = scene.hierarchyVersion();
    cache.screen = screenSize;
    cache.sources.clear();
    cache.inputs.clear();
    // Sources and inputs get one entry per node in the same order, which lets Valid pair them by
    // index.
    for (const UiNode& n : cache.nodes) {
        cache.sources.push_back(SourcesOf(*n.object));
        cache.inputs.push_back(Read(cache.sources.back()));
    }
    return cache.nodes;
}

std::vector<UiNode> BuildUiTree(Scene& scene, Vec2 screenSize) {
    std::vector<GameObject*> canvases;
    for (GameObject* root : scene.roots()) FindCanvases(*root, canvases);
    // Stable, so canvases with an equal sortOrder keep their hierarchy order.
    std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<Canvas>()->sortOrder < b->GetComponent<Canvas>()->sortOrder;
    });
    std::vector<UiNode> nodes;
    Rect screen{0, 0, screenSize.x, screenSize.y};
    for (GameObject* g : canvases) {
        const Canvas* c = g->GetComponent<Canvas>();
        float scale = c->scaleFactorFor(screenSize);
        Walk walk{nodes, c, scale};
        // The root rect is the screen in canvas units: 1920 pixels at scale 2 are 960 units, which
        // Visit multiplies back to 1920. The clip starts in pixels.
        walk.Visit(*g, {0, 0, screenSize.x / scale, screenSize.y / scale}, screen, 1, true, true);
    }
    return nodes;
}

}  // namespace gw
