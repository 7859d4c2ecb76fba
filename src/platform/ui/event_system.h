#pragma once
// Pointers meet the UI here. Each frame (just after input) the event system walks the frame's pointer
// transitions: a press goes to the front-most UI element under it (or its nearest ancestor that handles
// presses), a release over the pressed element clicks it, moves drag it. It also keeps the selected
// object (set by pressing a button or toggle, cleared by pressing anything else).
#include <string_view>
#include <vector>

#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/system.h"
#include "platform/input/input_event.h"
#include "platform/ui/pointer_events.h"

namespace gw {

class Scene;

struct RaycastResult {
    Link<GameObject> gameObject;
    int sortOrder = 0;  // of its canvas
    int depth = 0;      // draw position within the frame's UI; higher is in front
    Vec2 screenPosition{};
};

class EventSystem : public EngineSystem {
public:
    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The running event system; throws std::logic_error when there is none (the call fails, logged).
    static EventSystem& Current();
    static EventSystem* TryCurrent();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object) { selected_ = object; }

    // UI elements under a screen point (pixels, origin bottom-left), front-most first.
    std::vector<RaycastResult> RaycastAll(Vec2 screenPoint) const;
    std::vector<RaycastResult> RaycastAll(Scene& scene, Vec2 screenPoint) const;
    // Whether that pointer (the mouse, or a finger that is down) is over a UI element now.
    bool IsPointerOverUI(int pointerId = kMousePointer) const;

    // The shown UI object at a scene path, preferring the newest of several (a dialog instantiated from a
    // hidden template of the same path); null when none is shown.
    static GameObject* ShownAtPath(std::string_view path);
    // Screen centre (pixels, origin bottom-left) of that object (used by scripted clicks).
    static bool CenterOf(std::string_view path, Vec2& out);

    void OnBeginFrame() override;
    void OnSceneLoaded(Scene& scene) override;

private:
    struct PointerState;
    PointerState& Pointer(int id);
    void Press(PointerState& p, Vec2 pos, int button);
    void Move(PointerState& p, Vec2 pos);
    void Release(PointerState& p, Vec2 pos, bool cancelled);
    void Scroll(float notches);
    void Hover(PointerState& p, GameObject* over);

    std::vector<PointerState> pointers_;
    Link<GameObject> selected_;
    EventSystem* previous_ = nullptr;
};

}  // namespace gw
