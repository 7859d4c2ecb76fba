#pragma once
// Pointer events the UI event system sends to components. A component takes a kind of event by also
// deriving from its handler interface; the event goes to the front-most element under the pointer, or
// the nearest ancestor of it that handles that kind.
#include "platform/core/game_object.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

struct PointerEventData {
    int pointerId = -1;        // kMousePointer or a finger
    int button = 0;
    Vec2 position{};           // screen pixels, origin bottom-left
    Vec2 delta{};              // since the last event of this pointer
    Vec2 pressPosition{};
    float scrollDelta = 0;     // wheel notches
    Link<GameObject> pointerPress;  // the object that took the press
    bool dragging = false;
    bool eligibleForClick = false;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
// Drags start once the pointer has moved a few pixels from the press, unless the handler wants every move.
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual bool useDragThreshold() const { return true; }
};
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };

// A control the finger holds down: the UI pass draws it darker and a little smaller while held, on an
// opaque plate so it reads the same over any background. pressDepth is 0 when up, up to 1 held fully;
// controls with showsPressDepth also fill from the bottom by that much (a pedal shows how hard it is held).
struct IPressFeedback {
    virtual ~IPressFeedback() = default;
    virtual float pressDepth() const = 0;
    virtual bool showsPressDepth() const { return false; }
};

}  // namespace gw
