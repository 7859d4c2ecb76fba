#pragma once
// What the player is pressing, as game code asks for it. State changes once per frame, at its start
// (the input system turns the frame's queued platform events into it), so every hook of a frame sees
// the same answers. Without a running input system everything reads as released and still.
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_event.h"
#include "platform/input/key.h"

namespace gw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};       // screen pixels, origin bottom-left
    Vec2 deltaPosition{};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// One pointer transition of this frame, in the order it happened (the UI event system walks these, so a
// press and release within one frame still make a click).
struct PointerTransition {
    enum class Kind { Down, Move, Up, Cancel };  // Cancel: lifted without a click (focus lost)
    Kind kind = Kind::Down;
    int pointer = kMousePointer;
    int button = 0;
    Vec2 position{};
};

class Input {
public:
    // Down: went down this frame. Held: down now. Up: went up this frame. A tap that went down and up
    // within one frame reads as both down and up (and not held).
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    static bool anyKey();
    static bool anyKeyDown();

    // Buttons 0 (primary), 1 (secondary), 2 (middle). The first finger on the screen drives button 0 and
    // the pointer position, as a mouse would.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();

    static int touchCount();
    static const std::vector<Touch>& touches();
    // The touch at index i of touches(); throws std::out_of_range outside it.
    static Touch GetTouch(int index);

    // "Horizontal", "Vertical": arrows and WASD, eased towards -1, 0 or 1 (GetAxisRaw: unsmoothed).
    // "Mouse X", "Mouse Y": pointer movement this frame, 0.1 per pixel. "Mouse ScrollWheel": 0.1 per notch.
    // An unknown axis name reads 0 and is logged once.
    static float GetAxis(std::string_view axis);
    static float GetAxisRaw(std::string_view axis);

    static const std::vector<PointerTransition>& pointerTransitions();
    // Where a pointer is now (the mouse, or a finger that is down); false if that finger is not down.
    static bool PointerPosition(int pointer, Vec2& out);
};

}  // namespace gw
