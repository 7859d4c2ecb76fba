/*
 * Translates one SDL event at a time into at most one input event, flipping y so that it grows
 * upwards. Translate drops what has no meaning for the game, maps keys through KeyFromSdl and
 * finds pointer numbers through FingerSlot. Two things persist between calls: the number each
 * touching finger holds, and the virtual pointer that motion updates and clicks read in relative
 * mode. Events must therefore arrive in the order they happened.
 */
#include "platform/render/sdl_input.h"

namespace gw {

Key KeyFromSdl(SDL_Keycode k) {
    // SDL's codes run without gaps in these three ranges, and the arithmetic needs Key to list its
    // letters, digits and function keys in the same order. SDLK_c, for example, is 2 past SDLK_a
    // and becomes Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_INSERT: return Key::Insert;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return Key::Ctrl;
        case SDLK_LALT:
        case SDLK_RALT: return Key::Alt;
        case SDLK_MINUS: return Key::Minus;
        case SDLK_EQUALS: return Key::Equals;
        case SDLK_COMMA: return Key::Comma;
        case SDLK_PERIOD: return Key::Period;
        case SDLK_SLASH: return Key::Slash;
        default: return Key::None;
    }
}

// Gives the number a finger already holds; an unknown finger gets a new one only when create is
// set, otherwise -1.
int SdlInputTranslator::FingerSlot(SDL_FingerID id, bool create) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest free number, so the first finger down is always 0.
    int slot = 0;
    // Tries each number against the whole map and moves up while it is held: with 0 and 2 in use,
    // a new finger gets 1.
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [finger, s] : fingers_)
            if (s == slot) taken = true;
        if (taken) ++slot;
    }
    fingers_[id] = slot;
    return slot;
}

void SdlInputTranslator::Translate(const SDL_Event& ev, int width, int height, std::vector<InputEvent>& out) {
    const float h = static_cast<float>(height), w = static_cast<float>(width);
    auto fromWindow = [&](int x, int y) { return Vec2{static_cast<float>(x), h - static_cast<float>(y)}; };
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key sends repeated key-downs; dropping them leaves one down event for each
            // press.
            if (ev.key.repeat) return;
            Key k = KeyFromSdl(ev.key.keysym.sym);
            if (k == Key::None) return;
            out.push_back(ev.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            // SDL numbers the buttons left, middle, right; here left is 0, right is 1 and middle
            // is 2. Other buttons are dropped.
            int button = ev.button.button == SDL_BUTTON_LEFT    ? 0
                         : ev.button.button == SDL_BUTTON_RIGHT ? 1
                         : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            if (button < 0) return;
            // In relative mode the reported position stands still, so a click is placed where the
            // virtual pointer has moved to.
            Vec2 p = relative_ ? virtualPointer_ : fromWindow(ev.button.x, ev.button.y);
            out.push_back(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(kMousePointer, p, button)
                                                         : InputEvent::PointerUp(kMousePointer, p, button));
            return;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            if (relative_) {
                // SDL's yrel grows downwards, hence the minus. The sum is not clamped, so the
                // virtual pointer may leave the window.
                virtualPointer_ += Vec2{static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel)};
            } else {
                // Updated in absolute mode too, so relative motion starts from the last real
                // position rather than jumping.
                virtualPointer_ = fromWindow(ev.motion.x, ev.motion.y);
            }
            out.push_back(InputEvent::PointerMove(kMousePointer, virtualPointer_));
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
            float notches = ev.wheel.preciseY;
            // A flipped wheel reports its amounts with the opposite sign; negating them gives both
            // settings one meaning.
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) out.push_back(InputEvent::Wheel(notches));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = ev.type == SDL_FINGERDOWN;
            int slot = FingerSlot(ev.tfinger.fingerId, down);
            if (slot < 0) return;  // motion or lift of a finger we never saw land
            // Touch positions are fractions of the window measured from the top: y = 0.25 in a
            // window 800 high gives 800 - 200 = 600.
            Vec2 p{ev.tfinger.x * w, h - ev.tfinger.y * h};
            if (down) {
                out.push_back(InputEvent::PointerDown(slot, p));
            } else if (ev.type == SDL_FINGERMOTION) {
                out.push_back(InputEvent::PointerMove(slot, p));
            } else {
                // Frees the number for the next finger to land. slot is a copy, so the lift event
                // below still carries it.
                fingers_.erase(ev.tfinger.fingerId);
                out.push_back(InputEvent::PointerUp(slot, p));
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace gw
