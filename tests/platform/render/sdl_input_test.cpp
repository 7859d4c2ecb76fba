/*
 * Feeds hand-built SDL events to KeyFromSdl and SdlInputTranslator and checks the game events
 * appended to a list, with no window or device. Translate also takes the window size, since finger
 * positions arrive as fractions and SDL's y runs down while the game's runs up. The translator
 * remembers which finger holds which pointer number and where the virtual pointer is, so each
 * sequence goes through one translator in order.
 */
#include "platform/render/sdl_input.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

// x and y are fractions of the window from 0 to 1 with the origin at the top left, as SDL reports
// touches.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(SdlInput, KeysMapToGameKeysAndBackIsEscape) {
    struct Case {
        SDL_Keycode sdl;
        Key key;
    };
    for (Case c : {Case{SDLK_a, Key::A}, Case{SDLK_z, Key::Z}, Case{SDLK_0, Key::Alpha0}, Case{SDLK_9, Key::Alpha9},
                   Case{SDLK_F12, Key::F12}, Case{SDLK_AC_BACK, Key::Escape}, Case{SDLK_ESCAPE, Key::Escape},
                   Case{SDLK_RSHIFT, Key::Shift}, Case{SDLK_KP_ENTER, Key::Enter}, Case{SDLK_CAPSLOCK, Key::None}})
        EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);

    SdlInputTranslator t;
    std::vector<InputEvent> out;
    t.Translate(KeyEvent(SDL_KEYDOWN, SDLK_f), 100, 100, out);
    t.Translate(KeyEvent(SDL_KEYDOWN, SDLK_f, true), 100, 100, out);  // auto-repeat is not a new press
    t.Translate(KeyEvent(SDL_KEYUP, SDLK_f), 100, 100, out);
    t.Translate(KeyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK), 100, 100, out);
    // Four events go in and two come out: the repeat and the key that maps to None add nothing.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.at(0).type, InputEvent::Type::KeyDown);
    EXPECT_EQ(out.at(1).type, InputEvent::Type::KeyUp);
    EXPECT_EQ(out.at(1).key, Key::F);
}

TEST(SdlInput, FingersArePointersFromTheBottomLeftAndTouchMiceAreDropped) {
    SdlInputTranslator t;
    std::vector<InputEvent> out;
    // Lands at x = 0.25 * 800 = 200 and y = (1 - 0.25) * 400 = 300. The SDL id 9001 is replaced by
    // pointer number 0.
    t.Translate(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f), 800, 400, out);
    t.Translate(Finger(SDL_FINGERDOWN, 77, 0.5f, 1.0f), 800, 400, out);
    t.Translate(Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f), 800, 400, out);
    t.Translate(Finger(SDL_FINGERDOWN, 5, 0, 0), 800, 400, out);  // takes the freed number 0
    t.Translate(Finger(SDL_FINGERMOTION, 1234, 0, 0), 800, 400, out);  // never landed: ignored
    SDL_Event touchMouse{};
    touchMouse.type = SDL_MOUSEBUTTONDOWN;
    // SDL also makes mouse events out of touches and marks them with this id; passing them on
    // would press twice for one finger.
    touchMouse.button.which = SDL_TOUCH_MOUSEID;
    touchMouse.button.button = SDL_BUTTON_LEFT;
    t.Translate(touchMouse, 800, 400, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.at(0).type, InputEvent::Type::PointerDown);
    EXPECT_EQ(out.at(0).pointer, 0);
    EXPECT_EQ(out.at(0).position, (Vec2{200, 300}));
    EXPECT_EQ(out.at(1).pointer, 1);
    EXPECT_EQ(out.at(1).position, (Vec2{400, 0}));
    EXPECT_EQ(out.at(2).type, InputEvent::Type::PointerUp);
    EXPECT_EQ(out.at(2).pointer, 0);
    EXPECT_EQ(out.at(3).pointer, 0);
}

TEST(SdlInput, MouseButtonsMotionAndWheel) {
    SdlInputTranslator t;
    std::vector<InputEvent> out;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 30;
    t.Translate(e, 100, 100, out);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 2;
    // A flipped wheel reports the opposite sign, so 2 has to come out as -2.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    t.Translate(e, 100, 100, out);
    // A locked cursor stays put; its motion moves a virtual pointer instead.
    t.SetRelative(true);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 50;
    e.motion.y = 50;
    e.motion.xrel = 5;
    e.motion.yrel = 3;
    t.Translate(e, 100, 100, out);
    // The same event goes in twice with an unchanged absolute position. Comparing the two results
    // shows one relative step, 5 right and 3 down, wherever the virtual pointer started.
    t.Translate(e, 100, 100, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.at(0).button, 1);
    EXPECT_EQ(out.at(0).pointer, kMousePointer);
    EXPECT_EQ(out.at(0).position, (Vec2{10, 70}));
    EXPECT_EQ(out.at(1).wheel, -2);
    EXPECT_EQ(out.at(3).position.x - out.at(2).position.x, 5);
    EXPECT_EQ(out.at(3).position.y - out.at(2).position.y, -3);
}

}  // namespace
}  // namespace gw
