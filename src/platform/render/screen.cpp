/*
 * Holds one process-wide screen state that the setters write directly; the size getters use the
 * run configuration until a positive size is stored.
 */
#include "platform/render/screen.h"

#include <algorithm>

#include "platform/core/run_config.h"

namespace gw {

namespace {
struct ScreenState {
    int width = 0;
    int height = 0;
    bool cursorLocked = false;
};
ScreenState& State() {
    static ScreenState s;
    return s;
}
}  // namespace

// Width and height fall back separately, and the floor of 1 lets callers divide by either.
int Screen::width() { return State().width > 0 ? State().width : std::max(1, RunConfig::Current().screenWidth); }
int Screen::height() {
    return State().height > 0 ? State().height : std::max(1, RunConfig::Current().screenHeight);
}
void Screen::SetSize(int w, int h) {
    State().width = w;
    State().height = h;
}
void Screen::SetCursorLocked(bool locked) { State().cursorLocked = locked; }
bool Screen::cursorLocked() { return State().cursorLocked; }

}  // namespace gw
