#pragma once
// What the window (or a test, or the input script) tells the input system. Positions are screen pixels
// with the origin at the bottom-left, like Input::mousePosition(); the window flips its own y.
#include "platform/core/math.h"
#include "platform/input/key.h"

namespace gw {

// The mouse is pointer -1 (with a button 0..2); touches are fingers 0, 1, 2, …
constexpr int kMousePointer = -1;

struct InputEvent {
    enum class Type { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Wheel, FocusLost, FocusGained, Quit };
    Type type = Type::KeyDown;
    Key key = Key::None;
    int pointer = kMousePointer;  // finger id, or kMousePointer
    int button = 0;               // mouse button for the mouse pointer
    Vec2 position{};
    float wheel = 0;              // notches, positive away from the player

    static InputEvent KeyDown(Key k) { return {Type::KeyDown, k}; }
    static InputEvent KeyUp(Key k) { return {Type::KeyUp, k}; }
    static InputEvent PointerDown(int pointer, Vec2 p, int button = 0) {
        return {Type::PointerDown, Key::None, pointer, button, p};
    }
    static InputEvent PointerMove(int pointer, Vec2 p) { return {Type::PointerMove, Key::None, pointer, 0, p}; }
    static InputEvent PointerUp(int pointer, Vec2 p, int button = 0) {
        return {Type::PointerUp, Key::None, pointer, button, p};
    }
    static InputEvent Wheel(float notches) { return {Type::Wheel, Key::None, kMousePointer, 0, {}, notches}; }
    static InputEvent FocusLost() { return {Type::FocusLost}; }
    static InputEvent FocusGained() { return {Type::FocusGained}; }
    static InputEvent Quit() { return {Type::Quit}; }
};

}  // namespace gw
