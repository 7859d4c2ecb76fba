#pragma once
// Turns SDL events into the input system's platform-neutral events: keys (the phone's back button is
// Escape), the mouse, fingers as pointers 0, 1, 2… and the wheel. Positions become pixels from the
// bottom-left. Touch-made mouse events are dropped; the fingers themselves are the pointer.
#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "platform/input/input_event.h"
#include "platform/input/key.h"

namespace gw {

Key KeyFromSdl(SDL_Keycode key);

class SdlInputTranslator {
public:
    // Appends what ev means for the input system to out. width and height are the window's size.
    void Translate(const SDL_Event& ev, int width, int height, std::vector<InputEvent>& out);
    // With the cursor locked SDL keeps the pointer still and reports motion only; the translator then
    // moves a virtual pointer by that motion so "Mouse X" and "Mouse Y" still see it.
    void SetRelative(bool on) { relative_ = on; }

private:
    int FingerSlot(SDL_FingerID id, bool create);
    std::map<SDL_FingerID, int> fingers_;
    bool relative_ = false;
    Vec2 virtualPointer_{};
};

}  // namespace gw
