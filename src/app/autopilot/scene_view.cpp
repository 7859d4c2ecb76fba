/*
 * Answers the autopilot's questions from the scene as it stands at the moment of the call. Lookups
 * by path or name drop hidden and destroyed objects, and the button tests combine a button's own
 * state with a raycast at its centre. The first raycast hit counts as the front-most element, so a
 * button behind a dialog can be shown and still be passed over. Without a current event system
 * nothing counts as being on top.
 */
#include "app/autopilot/scene_view.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace gw::autopilot {
namespace {

// Parents come before their children, and a hidden or destroyed object cuts off everything below
// it.
void Walk(GameObject& g, const std::function<void(GameObject&)>& f) {
    if (g.destroyed() || !g.shownInHierarchy()) return;
    f(g);
    for (Transform* c : g.transform().children()) Walk(c->gameObject(), f);
}

}  // namespace

GameObject* Shown(std::string_view path) {
    if (GameObject* ui = EventSystem::ShownAtPath(path)) return ui;
    // Objects of the world (the earth in the bucket, the pipe in the trench) by their path alone.
    Engine* engine = Engine::TryGet();
    GameObject* g = engine ? engine->scene().FindPath(path) : nullptr;
    return g && !g->destroyed() && g->shownInHierarchy() ? g : nullptr;
}

bool IsShown(std::string_view path) {
    return Shown(path) != nullptr;
}

std::vector<GameObject*> ShownButtonsNamed(std::initializer_list<std::string_view> names) {
    // The scene's list of buttons (kept until its hierarchy changes) in the order of a walk from the
    // roots, rather than a walk over every object of the world each frame.
    std::vector<GameObject*> out;
    Engine* engine = Engine::TryGet();
    if (!engine) return out;
    for (Button* b : engine->scene().FindAll<Button>(true)) {
        GameObject& g = b->gameObject();
        // Comparing with the last accepted object is enough only while the list keeps buttons of
        // one object next to each other.
        if (!out.empty() && out.back() == &g) continue;  // a second button on the same object
        if (!g.shownInHierarchy() ||
            std::find(names.begin(), names.end(), std::string_view(g.name())) == names.end())
            continue;
        bool destroyed = false;
        // A destroyed ancestor rules the object out too, even when its own flag is still clear.
        for (const Transform* t = &g.transform(); t && !destroyed; t = t->parent())
            destroyed = t->gameObject().destroyed();
        if (!destroyed) out.push_back(&g);
    }
    return out;
}

bool IsPressable(const GameObject& button) {
    auto* b = button.GetComponent<Button>();
    // Being covered by something else does not count here; that takes OnTopAtCenter as well.
    return b && button.shownInHierarchy() && b->isActiveAndEnabled() && b->IsInteractable();
}

GameObject* PressableButtonUnder(GameObject& root) {
    GameObject* found = nullptr;
    Walk(root, [&](GameObject& g) {
        // The walk cannot stop early, so the first match is kept and later objects skip the
        // raycast.
        if (!found && IsPressable(g) && OnTopAtCenter(g)) found = &g;
    });
    return found;
}

Vec2 ScreenCenter(const GameObject& object) {
    return ScreenRectOf(object).center();
}

Vec2 ScreenHalfSize(const GameObject& object) {
    Rect r = ScreenRectOf(object);
    return {r.width / 2, r.height / 2};
}

std::string TextOf(const GameObject& object) {
    if (auto* t = object.GetComponent<Text>()) return t->text;
    // Only direct children are searched, and the object's own Text wins even when it is empty.
    for (Transform* c : object.transform().children())
        if (auto* t = c->gameObject().GetComponent<Text>()) return t->text;
    return {};
}

bool OnTopAtCenter(const GameObject& object) {
    EventSystem* events = EventSystem::TryCurrent();
    if (!events) return false;
    auto hits = events->RaycastAll(ScreenCenter(object));
    if (hits.empty()) return false;
    GameObject* front = hits.front().gameObject.get();
    // A button's label is often what the ray hits first, so a hit on a descendant counts as the
    // button.
    return front && (front == &object || front->transform().IsChildOf(&object.transform()));
}

}  // namespace gw::autopilot

namespace gw::autopilot {

std::string FrontAt(Vec2 p) {
    EventSystem* events = EventSystem::TryCurrent();
    if (!events) return "nothing";
    auto hits = events->RaycastAll(p);
    if (hits.empty() || !hits.front().gameObject.get()) return "nothing";
    return hits.front().gameObject.get()->path();
}

}  // namespace gw::autopilot
