/*
 * Drives an InputSystem through a TestWorld and checks what the static Input queries report. The
 * fixture's tests queue events with Frame, which then steps the world once, so events passed in
 * one call share a frame and the reads that follow see that frame's state. Press and release edges
 * last one frame while held state carries over, so the order of Frame calls matters. The tests
 * without the fixture cover input with no system added and the lookup of key names.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct InputFixture : ::testing::Test {
    test::TestWorld world;
    InputSystem input;
    InputFixture() { world.engine().AddSystem(&input); }
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const InputEvent& e : events) input.Push(e);
        world.Step();
    }
};

TEST_F(InputFixture, KeyIsDownOneFrameHeldUntilReleasedThenUpOneFrame) {
    Frame({InputEvent::KeyDown(Key::Escape)});
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
    Frame({InputEvent::KeyDown(Key::Escape)});  // auto-repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Frame({InputEvent::KeyUp(Key::Escape)});
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::F));
}

TEST_F(InputFixture, TapWithinOneFrameIsNotLost) {
    // Both edges are reported although the key is already up when the frame is read, so code that
    // polls once per frame still sees the tap.
    Frame({InputEvent::KeyDown(Key::F), InputEvent::KeyUp(Key::F)});
    EXPECT_TRUE(Input::GetKeyDown(Key::F));
    EXPECT_TRUE(Input::GetKeyUp(Key::F));
    EXPECT_FALSE(Input::GetKey(Key::F));
}

TEST_F(InputFixture, FirstFingerDrivesButtonZeroAndPointerAxes) {
    Frame({InputEvent::PointerDown(0, {100, 200})});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 200}));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);  // landing is not movement
    Frame({InputEvent::PointerDown(1, {600, 300}), InputEvent::PointerMove(0, {130, 190})});
    EXPECT_EQ(Input::touchCount(), 2);
    // Pointer axes are a tenth of the movement: x goes from 100 to 130, giving 3.0, and y from 200
    // to 190, giving -1.0.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_EQ(Input::mousePosition(), (Vec2{130, 190}));  // the second finger does not move the pointer
    Frame({InputEvent::PointerUp(1, {600, 300})});
    EXPECT_TRUE(Input::GetMouseButton(0));
    // A lifted finger stays in the touch list for the frame in which it ends, which is why index 1
    // is still valid here.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Frame({InputEvent::PointerUp(0, {130, 190})});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputFixture, HorizontalAxisEasesAndSnapsOnReversal) {
    Frame({InputEvent::KeyDown(Key::D)});
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    float first = Input::GetAxis("Horizontal");
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 1);
    world.Step(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
    // The axis stands at 1 when the direction flips. Easing down from 1 would leave it positive
    // after one frame, so a negative value shows that it first snapped to zero.
    Frame({InputEvent::KeyUp(Key::D), InputEvent::KeyDown(Key::LeftArrow)});
    EXPECT_LT(Input::GetAxis("Horizontal"), 0);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
    Frame({InputEvent::KeyUp(Key::LeftArrow)});
    world.Step(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(InputFixture, WheelAndUnknownAxis) {
    Frame({InputEvent::Wheel(1)});
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.1f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
    EXPECT_EQ(Input::GetAxis("Jump"), 0);
    // The second read of the unknown name must add no second log line; the count below stays at 1.
    EXPECT_EQ(Input::GetAxis("Jump"), 0);
    EXPECT_EQ(world.log().Count("Input axis Jump is not set up"), 1);
}

TEST_F(InputFixture, FocusLossReleasesWhatIsHeld) {
    Frame({InputEvent::KeyDown(Key::W), InputEvent::PointerDown(kMousePointer, {5, 5})});
    Frame({InputEvent::FocusLost()});
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::pointerTransitions().size(), 1u);
    // Losing focus ends the press as a cancel, so readers of the transitions can tell it from an
    // ordinary release even though GetMouseButtonUp is true for both.
    EXPECT_EQ(Input::pointerTransitions().at(0).kind, PointerTransition::Kind::Cancel);
}

TEST(InputWithoutSystem, ReadsAsIdle) {
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(KeyNames, NamesAndAliases) {
    EXPECT_EQ(KeyFromName("Escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("back"), Key::Escape);
    EXPECT_EQ(KeyFromName("1"), Key::Alpha1);
    EXPECT_EQ(KeyFromName("F12"), Key::F12);
    EXPECT_EQ(KeyFromName("Nope"), std::nullopt);
    EXPECT_STREQ(KeyName(Key::Space), "Space");
}

}  // namespace
}  // namespace gw
