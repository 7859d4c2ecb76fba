/*
 * Feeds pointer, key and focus events through whole frames and checks what two on-screen sticks
 * report: their value, their named axes and where the knob sits. Each test starts with both sticks
 * already on one canvas. Frame pushes its events into the input system and then steps the world
 * once, so expectations read the state after that step. Expected numbers are the finger's offset
 * from a stick's centre divided by the radius of 100.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/joystick.h"
#include "ui_fixture.h"

namespace gw {
namespace {

// Members are initialised top to bottom after the UiFixture base, so the canvas has to stay
// declared before the sticks that are parented to it.
struct JoystickTest : test::UiFixture {
    GameObject& canvas = MakeCanvas();
    // Two sticks of radius 100 pixels (1280x720 is unscaled): left centred at (200, 200), right at (1080, 200).
    Joystick& left = MakeStick("Left", {200, 200});
    Joystick& right = MakeStick("Right", {1080, 200});

    Joystick& MakeStick(const char* name, Vec2 at) {
        GameObject& g = MakeRect(name, canvas, at, {200, 200});
        Joystick& j = g.AddComponent<Joystick>();
        GameObject& knob = MakeRect("Knob", g, {100, 100}, {60, 60});
        j.knob = knob.GetComponent<RectTransform>();
        return j;
    }
};

TEST_F(JoystickTest, TwoFingersDriveTwoSticksIndependently) {
    EXPECT_EQ(left.Horizontal(), 0);
    EXPECT_EQ(left.GetAxis("Vertical"), 0);
    // Finger 0 lands 50 right of its centre, 50 / 100 = 0.5; finger 1 lands 60 below its centre,
    // -60 / 100 = -0.6.
    Frame({InputEvent::PointerDown(0, {250, 200}), InputEvent::PointerDown(1, {1080, 140})});
    EXPECT_FLOAT_EQ(left.GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(left.GetAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(right.GetAxis("Vertical"), -0.6f);
    EXPECT_EQ(left.knob->anchoredPosition, (Vec2{50, 0}));

    // Beyond the radius: a direction of length 1, the knob stopping at the rim.
    Frame({InputEvent::PointerMove(0, {200, 500}), InputEvent::PointerMove(1, {1380, 600})});
    EXPECT_FLOAT_EQ(left.Vertical(), 1);
    EXPECT_FLOAT_EQ(left.Horizontal(), 0);
    // Finger 1 is (300, 400) from the right centre, 500 long, so the clamped direction is 300 /
    // 500 = 0.6 and 400 / 500 = 0.8.
    EXPECT_NEAR(right.value().length(), 1, 1e-5);
    EXPECT_NEAR(right.Horizontal(), 0.6f, 1e-5);
    EXPECT_NEAR(right.Vertical(), 0.8f, 1e-5);
    EXPECT_EQ(left.knob->anchoredPosition, (Vec2{0, 100}));

    // A third finger on a held stick does not take it over.
    Frame({InputEvent::PointerDown(2, {150, 200})});
    // Finger 2 alone would read (-0.5, 0), so a vertical of 1 shows that finger 0 still drives the
    // stick.
    EXPECT_FLOAT_EQ(left.Vertical(), 1);
    Frame({InputEvent::PointerUp(2, {150, 200})});
    EXPECT_TRUE(left.held());

    Frame({InputEvent::PointerUp(0, {200, 500})});
    EXPECT_EQ(left.value(), (Vec2{0, 0}));
    EXPECT_EQ(left.knob->anchoredPosition, (Vec2{0, 0}));
    EXPECT_NEAR(right.Vertical(), 0.8f, 1e-5);  // still held
    Frame({InputEvent::PointerUp(1, {1380, 600})});
    EXPECT_EQ(right.value(), (Vec2{0, 0}));
}

TEST_F(JoystickTest, SmallMovesCountAndHidingReleases) {
    Frame({InputEvent::PointerDown(0, {200, 200})});
    Frame({InputEvent::PointerMove(0, {203, 200})});  // below any drag threshold
    EXPECT_FLOAT_EQ(left.Horizontal(), 0.03f);
    left.gameObject().Hide();
    // Read with no frame in between: the release has to happen inside Hide itself.
    EXPECT_EQ(left.value(), (Vec2{0, 0}));
    EXPECT_FALSE(left.held());
}

TEST_F(JoystickTest, FocusLossLiftsEveryFinger) {
    Frame({InputEvent::PointerDown(0, {260, 200}), InputEvent::PointerDown(1, {1000, 200})});
    Frame({InputEvent::FocusLost()});
    EXPECT_EQ(left.value(), (Vec2{0, 0}));
    EXPECT_EQ(right.value(), (Vec2{0, 0}));
}

TEST_F(JoystickTest, UnknownAxisReadsZeroAndIsLoggedOnce) {
    Frame({InputEvent::PointerDown(0, {260, 200})});
    EXPECT_EQ(left.GetAxis("Throttle"), 0);
    EXPECT_EQ(left.GetAxis("Throttle"), 0);
    EXPECT_EQ(world.log().Count("Joystick Canvas/Left has no axis Throttle"), 1);
    left.horizontalAxisName = "Swing";
    EXPECT_FLOAT_EQ(left.GetAxis("Swing"), 0.6f);
}

TEST_F(JoystickTest, KeysPushTheStickWhileNoFingerHoldsIt) {
    left.keyUp = "I";
    left.keyDown = "K";
    left.keyLeft = "J";
    left.keyRight = "L";
    Frame({InputEvent::KeyDown(Key::I)});
    EXPECT_EQ(left.value(), (Vec2{0, 1}));
    EXPECT_FLOAT_EQ(left.GetAxis("Vertical"), 1);
    EXPECT_EQ(left.knob->anchoredPosition, (Vec2{0, 100}));
    EXPECT_EQ(right.value(), (Vec2{0, 0}));  // keys belong to one stick
    Frame({InputEvent::KeyDown(Key::L)});
    EXPECT_NEAR(left.Horizontal(), 0.70711f, 1e-4);  // a diagonal is still of length 1
    EXPECT_NEAR(left.Vertical(), 0.70711f, 1e-4);
    // A finger takes over from the keys.
    Frame({InputEvent::PointerDown(0, {150, 200})});
    EXPECT_EQ(left.value(), (Vec2{-0.5f, 0}));
    // The keys go up in the same frame as the finger; left down, they would push the stick again.
    Frame({InputEvent::PointerUp(0, {150, 200}), InputEvent::KeyUp(Key::I), InputEvent::KeyUp(Key::L)});
    EXPECT_EQ(left.value(), (Vec2{0, 0}));
    EXPECT_EQ(left.knob->anchoredPosition, (Vec2{0, 0}));
    Frame({InputEvent::KeyDown(Key::K), InputEvent::KeyDown(Key::I)});
    EXPECT_EQ(left.value(), (Vec2{0, 0}));  // opposite keys cancel
}

// A sideways-only stick (steering): the finger's sideways offset alone, the knob on the centre line, and the
// up and down keys push nothing.
TEST_F(JoystickTest, HorizontalOnlyStickReadsTheSidewaysOffsetAlone) {
    left.horizontalOnly = true;
    left.keyUp = "I";
    left.keyLeft = "J";
    struct Case {
        Vec2 finger;
        float horizontal;
        Vec2 knob;
    };
    // The finger at (250, 290) is (50, 90) from the centre, about 103 long. Clamping that length
    // before dropping the vertical part would give 0.486, not 0.5.
    for (Case c : {Case{{250, 200}, 0.5f, {50, 0}}, Case{{250, 290}, 0.5f, {50, 0}},
                   Case{{200, 50}, 0, {0, 0}}, Case{{120, 400}, -0.8f, {-80, 0}},
                   Case{{500, 100}, 1, {100, 0}}, Case{{-200, 200}, -1, {-100, 0}}}) {
        SCOPED_TRACE(std::to_string(c.finger.x) + ", " + std::to_string(c.finger.y));
        Frame({InputEvent::PointerDown(0, {200, 200})});
        Frame({InputEvent::PointerMove(0, c.finger)});
        EXPECT_NEAR(left.Horizontal(), c.horizontal, 1e-5);
        EXPECT_EQ(left.Vertical(), 0);
        EXPECT_NEAR(left.knob->anchoredPosition.x, c.knob.x, 1e-3);
        EXPECT_EQ(left.knob->anchoredPosition.y, 0);
        // Lifting the finger frees the stick, so the next case can press with pointer 0 again.
        Frame({InputEvent::PointerUp(0, c.finger)});
        EXPECT_EQ(left.value(), (Vec2{0, 0}));
    }
    Frame({InputEvent::KeyDown(Key::I), InputEvent::KeyDown(Key::J)});
    EXPECT_EQ(left.value(), (Vec2{-1, 0}));
}

}  // namespace
}  // namespace gw
