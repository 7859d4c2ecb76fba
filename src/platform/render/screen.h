#pragma once
// The screen the game draws on: the window's drawable size in pixels, or the configured size when
// headless. The pointer's cursor lock lives here too.
namespace gw {

struct Screen {
    static int width();
    static int height();
    // Locks and hides the mouse cursor (relative mouse mode) while set; the window applies it.
    static void SetCursorLocked(bool locked);
    static bool cursorLocked();

    // Set by the window at start-up and on every resize; tests may set it too.
    static void SetSize(int width, int height);
};

}  // namespace gw
