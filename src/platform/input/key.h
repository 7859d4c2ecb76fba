#pragma once
// Keyboard keys by their game-facing names. Escape is also the device back key (the window maps the
// phone's back button onto it).
#include <optional>
#include <string_view>

namespace gw {

enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Shift, Ctrl, Alt,  // either side
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, Comma, Period, Slash,
    Count  // not a key: the number of keys
};

// "A", "Alpha1" or "1", "Escape" (also "Back"), "UpArrow" (also "Up"), "Shift", "Ctrl", "F1"…; case-insensitive.
std::optional<Key> KeyFromName(std::string_view name);
const char* KeyName(Key key);

}  // namespace gw
