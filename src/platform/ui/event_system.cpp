/*
 * Turns the frame's pointer transitions into handler calls on UI objects. OnBeginFrame takes them
 * in order through Press, Move and Release, then hands any wheel movement to Scroll. These ray
 * cast the UI tree, take the front hit and climb its ancestors with FindHandler to pick a
 * receiver, and Execute delivers the event. A PointerState keeps the receivers chosen at the
 * press, so drags and the release go to them wherever the pointer has moved since. The path
 * lookups let scripted clicks find a shown object's centre.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_tree.h"

namespace gw {
namespace {

EventSystem* g_current = nullptr;
constexpr float kDragThreshold = 10;  // pixels a press must travel before it counts as a drag

// Null for a root object, which is what ends the upward walks below.
GameObject* ParentOf(GameObject* g) {
    Transform* p = g->transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// The hit object or its nearest ancestor with a live component of handler type H.
template <class H>
GameObject* FindHandler(GameObject* from) {
    // The walk starts at the hit object itself, so a label inside a button leads to the button
    // only if the label has no live H of its own.
    for (GameObject* g = from; g; g = ParentOf(g)) {
        for (auto& c : g->components())
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return g;
    }
    return nullptr;
}

// Sends to every live handler of type H on the object. Handlers may load scenes or destroy things, so
// each step re-checks what it holds.
template <class H, class F>
void Execute(const Link<GameObject>& target, const char* what, F&& call) {
    GameObject* g = target.get();
    if (!g) return;
    // Gathered before the first call, because a handler that adds or removes components would
    // upset a walk over components() itself.
    std::vector<Link<Behaviour>> handlers;
    for (auto& c : g->components())
        if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    Engine* engine = Engine::TryGet();
    for (auto& link : handlers) {
        Behaviour* b = link.get();
        // An earlier handler in this loop may have destroyed or disabled this one.
        if (!b || !b->isActiveAndEnabled()) continue;
        H* h = dynamic_cast<H*>(b);
        if (engine) engine->Guard(b, what, [&] { call(*h); });
        else call(*h);
    }
}

// One live component is enough. A Joystick counts without any Graphic, so a stick with no image
// still catches presses.
bool IsHitTarget(const GameObject& g) {
    for (auto& c : g.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* gr = dynamic_cast<const Graphic*>(c.get()); gr && gr->raycastTarget) return true;
        if (dynamic_cast<const Joystick*>(c.get())) return true;
    }
    return false;
}

}  // namespace

// What one pointer is doing between frames. It is defined ahead of the constructor and destructor
// because pointers_ needs the complete type there.
struct EventSystem::PointerState {
    int id = kMousePointer;
    bool pressed = false;
    int button = 0;
    // The receivers of up, click, drag and exit events. They can be four different objects, as
    // each is the nearest ancestor handling its own kind of event.
    Link<GameObject> press, click, drag, hovered;
    Vec2 pressPosition{}, last{};
    bool dragging = false;
    bool eligibleForClick = false;

    // Builds the event from the state as it stands. The delta is measured from last, so call this
    // before last is moved on: with last (100, 50) and pos (104, 47) the delta is (4, -3).
    PointerEventData Data(Vec2 pos) const {
        PointerEventData d;
        d.pointerId = id;
        d.button = button;
        d.position = pos;
        d.delta = pos - last;
        d.pressPosition = pressPosition;
        d.pointerPress = press;
        d.dragging = dragging;
        d.eligibleForClick = eligibleForClick;
        return d;
    }
};

// The newest instance becomes current and remembers the one before it, so destroying them in
// reverse order puts the earlier one back.
EventSystem::EventSystem() : previous_(g_current) { g_current = this; }

EventSystem::~EventSystem() {
    if (g_current == this) g_current = previous_;
}

EventSystem& EventSystem::Current() {
    if (!g_current) throw std::logic_error("no UI event system is running");
    return *g_current;
}

EventSystem* EventSystem::TryCurrent() { return g_current; }

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPoint) const {
    Engine* engine = Engine::TryGet();
    if (!engine) return {};
    return RaycastAll(engine->scene(), screenPoint);
}

// The tree's nodes are in draw order, so walking them backwards gives the front-most hit first,
// and callers rely on that by taking hits.front(). The node's index becomes its depth.
std::vector<RaycastResult> EventSystem::RaycastAll(Scene& scene, Vec2 p) const {
    const std::vector<UiNode>& nodes = CurrentUiTree(scene, UiScreen::size());
    std::vector<RaycastResult> hits;
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const UiNode& n = nodes.at(i);
        // Both rects must contain the point: a part of an element cut off by its clip can't be
        // pressed.
        if (!n.blocksRaycasts || !n.clip.Contains(p) || !n.rect.Contains(p) || !IsHitTarget(*n.object)) continue;
        hits.push_back({Link<GameObject>(n.object), n.sortOrder, static_cast<int>(i), p});
    }
    return hits;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    Vec2 p;
    if (!Input::PointerPosition(pointerId, p)) return false;
    return !RaycastAll(p).empty();
}

// Every object at this path: an instantiated dialog shares its path with the hidden template it was made
// from, so a lookup that stops at the first match would find the template.
static void CollectAtPath(const std::vector<Transform*>& level, std::string_view path, std::vector<GameObject*>& out) {
    // Takes one name per level: "Menu/Dialog/Close" matches "Menu" here and passes "Dialog/Close"
    // to the children. Siblings that share a name are all followed, and matches come out in child
    // order.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    for (Transform* t : level) {
        GameObject& g = t->gameObject();
        if (g.destroyed() || g.name() != part) continue;
        if (slash == std::string_view::npos) out.push_back(&g);
        else CollectAtPath(t->children(), path.substr(slash + 1), out);
    }
}

// Gathers all the matches first, then searches from the end for one that is shown and under an
// enabled canvas. An object outside a canvas is never returned, even when shown.
GameObject* EventSystem::ShownAtPath(std::string_view path) {
    Engine* engine = Engine::TryGet();
    if (!engine || path.empty()) return nullptr;
    std::vector<Transform*> roots;
    for (GameObject* r : engine->scene().roots()) roots.push_back(&r->transform());
    std::vector<GameObject*> all;
    CollectAtPath(roots, path, all);
    // The newest shown copy is the one on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->shownInHierarchy() && ui_detail::RootCanvasOf(**it)) return *it;
    return nullptr;
}

// On false, out keeps its old value.
bool EventSystem::CenterOf(std::string_view path, Vec2& out) {
    GameObject* g = ShownAtPath(path);
    if (!g) return false;
    out = ScreenRectOf(*g).center();
    return true;
}

// Finds the pointer's state or adds a fresh one. Adding can move the vector's storage, so don't
// keep a returned reference across a call with another id.
EventSystem::PointerState& EventSystem::Pointer(int id) {
    for (PointerState& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

// Tracks the nearest ancestor with an enter handler, not the hit itself, so moving between two
// children of one handler sends nothing. The exit goes to the object that was tracked.
void EventSystem::Hover(PointerState& p, GameObject* over) {
    GameObject* enter = FindHandler<IPointerEnterHandler>(over);
    if (p.hovered.get() == enter) return;
    PointerEventData d = p.Data(p.last);
    // Copied because hovered is overwritten before the exit is sent. The exit comes first, then
    // the enter.
    Link<GameObject> old = p.hovered;
    p.hovered = enter;
    Execute<IPointerExitHandler>(old, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    Execute<IPointerEnterHandler>(p.hovered, "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

// Fixes the receivers for the whole press. Hover runs first, so a finger's target gets its enter
// before its down, and last is set before that because Hover builds its event from it.
void EventSystem::Press(PointerState& p, Vec2 pos, int button) {
    auto hits = RaycastAll(pos);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject.get();
    p.pressed = true;
    p.button = button;
    p.pressPosition = p.last = pos;
    p.dragging = false;
    p.eligibleForClick = true;
    Hover(p, hit);

    // Pressing anything but an interactable button or toggle clears the selection.
    GameObject* selectable = nullptr;
    // Only the nearest live Selectable counts. If it isn't interactable the walk still stops, so a
    // disabled button inside an enabled one clears the selection instead of selecting the outer
    // one.
    for (GameObject* g = hit; g; g = ParentOf(g)) {
        auto* s = g->GetComponent<Selectable>();
        if (!s || !s->isActiveAndEnabled()) continue;
        if (s->IsInteractable()) selectable = g;
        break;
    }
    if (selected_.get() != selectable) selected_ = selectable;

    GameObject* down = FindHandler<IPointerDownHandler>(hit);
    p.click = FindHandler<IPointerClickHandler>(hit);
    p.drag = FindHandler<IDragHandler>(hit);
    // With no down handler, the click target stands in as the pressed object, so it is the one
    // that gets the later up.
    p.press = down ? down : p.click.get();
    PointerEventData d = p.Data(pos);
    Execute<IPointerDownHandler>(Link<GameObject>(down), "OnPointerDown",
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

// Updates hover, starts a drag when the pointer has gone far enough, and sends the drag. An
// unmoved pointer is skipped, so a still finger gets no OnDrag. A finger hovers only while
// pressed; the mouse hovers at other times too.
void EventSystem::Move(PointerState& p, Vec2 pos) {
    if (pos == p.last) return;
    if (p.id == kMousePointer || p.pressed) {
        auto hits = RaycastAll(pos);
        Hover(p, hits.empty() ? nullptr : hits.front().gameObject.get());
    }
    if (p.pressed && p.drag) {
        if (!p.dragging) {
            bool threshold = true;
            if (GameObject* g = p.drag.get())
                for (auto& c : g->components())
                    if (auto* h = dynamic_cast<IDragHandler*>(c.get()); h && c->isActiveAndEnabled())
                        threshold = threshold && h->useDragThreshold();
            // From a press at (100, 100), a move to (105, 105) is about 7 pixels and waits, while
            // (106, 108) is exactly 10 and starts the drag. One live drag handler that declines
            // the threshold is enough to start it at the first movement.
            if (!threshold || (pos - p.pressPosition).length() >= kDragThreshold) {
                p.dragging = true;
                PointerEventData d = p.Data(pos);
                Execute<IBeginDragHandler>(p.drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
                // A press that turns into a drag of something else is no longer a press or a click.
                if (threshold) p.eligibleForClick = false;
                // The pressed object gets its up now, and the link is cleared so that Release
                // doesn't send a second one. If the same object takes both press and drag, it
                // stays pressed until the release.
                if (threshold && p.press.get() != p.drag.get()) {
                    Execute<IPointerUpHandler>(p.press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                    p.press.Reset();
                }
            }
        }
        // Not an else: the move that begins a drag also sends its first OnDrag, so the distance
        // covered so far isn't lost.
        if (p.dragging) {
            PointerEventData d = p.Data(pos);
            Execute<IDragHandler>(p.drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(d); });
        }
    }
    // Last of all, since the events above take their delta from the old value.
    p.last = pos;
}

// Ends a press in the order up, click, end drag. Move runs first so that hover and drag reach the
// final position; the events built after it therefore have a zero delta. A cancelled press still
// sends up and end drag, so handlers can let go, but no click.
void EventSystem::Release(PointerState& p, Vec2 pos, bool cancelled) {
    Move(p, pos);
    if (!p.pressed) return;
    PointerEventData d = p.Data(pos);
    Execute<IPointerUpHandler>(p.press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (!cancelled && p.eligibleForClick && p.click) {
        // Cast again, because the up handler may have changed the UI. The click counts only if the
        // element now in front leads to the same click handler as at the press, so sliding off a
        // button and letting go does nothing.
        auto hits = RaycastAll(pos);
        GameObject* over = FindHandler<IPointerClickHandler>(hits.empty() ? nullptr : hits.front().gameObject.get());
        if (over && over == p.click.get())
            Execute<IPointerClickHandler>(p.click, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    // Sent while dragging is still set; the event data was also built before the state is cleared.
    if (p.dragging) Execute<IEndDragHandler>(p.drag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    p.pressed = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.press.Reset();
    p.click.Reset();
    p.drag.Reset();
    if (p.id != kMousePointer) Hover(p, nullptr);  // a lifted finger is over nothing
}

// Goes to the nearest scroll handler above the front-most hit under the mouse, whatever the mouse
// has pressed or is dragging.
void EventSystem::Scroll(float notches) {
    PointerState& mouse = Pointer(kMousePointer);
    Vec2 at = Input::mousePosition();
    auto hits = RaycastAll(at);
    GameObject* target = FindHandler<IScrollHandler>(hits.empty() ? nullptr : hits.front().gameObject.get());
    PointerEventData d = mouse.Data(at);
    d.scrollDelta = notches;
    Execute<IScrollHandler>(Link<GameObject>(target), "OnScroll", [&](IScrollHandler& h) { h.OnScroll(d); });
}

void EventSystem::OnBeginFrame() {
    if (!Engine::TryGet()) return;
    // Copied: a handler may push input or load a scene while we walk.
    std::vector<PointerTransition> transitions = Input::pointerTransitions();
    for (const PointerTransition& t : transitions) {
        PointerState& p = Pointer(t.pointer);
        switch (t.kind) {
            case PointerTransition::Kind::Down:
                // Only button 0 presses. A second Down during a press just updates last, so the
                // receivers of the running press stay in place.
                if (t.button == 0 && !p.pressed) Press(p, t.position, t.button);
                else p.last = t.position;
                break;
            case PointerTransition::Kind::Move: Move(p, t.position); break;
            case PointerTransition::Kind::Up:
                if (t.button == 0) Release(p, t.position, false);
                break;
            case PointerTransition::Kind::Cancel:
                if (t.button == 0) Release(p, t.position, true);
                break;
        }
    }
    float wheel = Input::GetAxisRaw("Mouse ScrollWheel");
    // Scroll takes notches, so an axis value of 0.1 becomes 1 notch.
    if (wheel != 0) Scroll(wheel * 10);
}

void EventSystem::OnSceneLoaded(Scene&) {
    // Whatever was pressed or selected belonged to the old scene.
    for (PointerState& p : pointers_) {
        // The pressed flag is left alone: a button still held across the load goes on being
        // tracked, but with empty links its moves and release reach none of the old receivers, and
        // the release then ends the press as usual.
        p.press.Reset();
        p.click.Reset();
        p.drag.Reset();
        p.hovered.Reset();
        p.dragging = false;
        p.eligibleForClick = false;
    }
    selected_.Reset();
}

REGISTER_SYSTEM(EventSystem, 110, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<EventSystem>();
});

// Scripted clicks find their objects through the UI.
[[maybe_unused]] static const bool kClickLocatorInstalled = [] {
    // An empty result says that nothing is shown at the path, which a point such as (0, 0) could
    // not.
    InputScript::SetClickLocator([](std::string_view path) -> std::optional<Vec2> {
        Vec2 c;
        if (EventSystem::CenterOf(path, c)) return c;
        return std::nullopt;
    });
    // The bool only gives the static something to hold; running its initializer is what installs
    // the locator.
    return true;
}();

}  // namespace gw
