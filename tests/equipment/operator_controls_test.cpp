/*
 * Works two on-screen sticks with simulated fingers and checks the angles at which they leave the
 * excavator's and the crane's joints. A finger event enters the input system, the event system
 * hands it to a stick, and the control component on that stick's object turns its joints in the
 * next step. The digging and crane fixtures build on SticksFixture, which owns the screen and both
 * systems. Start angles are set after the step that delivers a new stick value, since the old
 * value may still turn a joint during it. The last test uses no sticks: it poses a joint directly
 * and checks the linkage.
 */
#include <gtest/gtest.h>

#include <string>

#include "equipment/crane_movement.h"
#include "equipment/excavator_controlls.h"
#include "equipment/excavator_controlls_digging.h"
#include "equipment/machine_linkage.h"
#include "platform/input/input_system.h"
#include "platform/storage/player_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Two sticks of radius 100 pixels on an unscaled 1280x720 screen, worked by fingers as a player would.
// One frame is one physics step. A finger's move reaches the stick after that frame's step, so Hold()
// runs the frame that sets the value and the test then steps once more.
struct SticksFixture : ::testing::Test {
    test::TestWorld world{0.02};
    InputSystem input;
    EventSystem events;
    // Members are initialised in the order they are declared, so the world must come before the
    // canvas and the canvas before the two sticks parented to it.
    GameObject& canvas = MakeCanvas();
    Joystick& left = MakeStick("Left", {200, 200});
    Joystick& right = MakeStick("Right", {1080, 200});
    bool leftHeld = false, rightHeld = false;

    SticksFixture() {
        PlayerState::SetShared(nullptr);
        world.engine().AddSystem(&input);
        world.engine().AddSystem(&events);
        world.Step();  // the event system learns the sticks' rects in a first frame
    }
    ~SticksFixture() override {
        // Both systems are members declared after the world and so are destroyed before it. Taking
        // them out first keeps the engine from holding pointers to destroyed systems.
        world.engine().RemoveSystem(&events);
        world.engine().RemoveSystem(&input);
        UiScreen::Reset();
    }
    GameObject& MakeCanvas() {
        UiScreen::SetSize({1280, 720});
        GameObject& g = world.Create("Canvas");
        Canvas& c = g.AddComponent<Canvas>();
        // With the reference resolution equal to the screen size the scale is 1, so Hold() can
        // work in pixels.
        c.referenceResolution = {1280, 720};
        return g;
    }
    Joystick& MakeStick(const char* name, Vec2 at) {
        GameObject& g = world.Create(name, &canvas.transform());
        RectTransform& rt = g.AddComponent<RectTransform>();
        // With both anchors on the parent's corner, anchoredPosition is the stick's own screen
        // position, and Hold() relies on it as the centre.
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.anchoredPosition = at;
        rt.sizeDelta = {200, 200};
        g.AddComponent<Image>();
        return g.AddComponent<Joystick>();
    }
    // Holds the stick at this axis value (0 lifts the finger), ready for the next step.
    void Hold(Joystick& stick, Vec2 axis) {
        // Each stick has its own finger number, so both can be held at once without one release
        // lifting the other.
        bool isLeft = &stick == &left;
        bool& held = isLeft ? leftHeld : rightHeld;
        int finger = isLeft ? 0 : 1;
        Vec2 centre = isLeft ? Vec2{200, 200} : Vec2{1080, 200};
        // For example {0.6, 0.8} on the right stick puts finger 1 at {1140, 280}.
        Vec2 at = centre + axis * 100.0f;
        if (axis == Vec2{}) {
            if (held) input.Push(InputEvent::PointerUp(finger, at));
            held = false;
        } else {
            // The finger lands on the centre (the rim may lie outside the rect) and drags out.
            if (!held) input.Push(InputEvent::PointerDown(finger, centre));
            // A stick that is already held gets only the move, so successive calls slide from one
            // value to the next without a release between them.
            input.Push(InputEvent::PointerMove(finger, at));
            held = true;
        }
        world.Step();
    }
    // From the start angle, one physics step with the stick at this value.
    void StepFrom(Transform& joint, Vec3 start, Joystick& stick, Vec2 axis) {
        // Hold() spends a step in which the previous stick value may still turn the joint. Setting
        // the start angle after it leaves exactly one step with the new value.
        Hold(stick, axis);
        joint.SetLocalEulerAngles(start);
        world.Step();
    }
    Transform& Joint(const char* name, float x, float y = 0) {
        Transform& t = world.Create(name).transform();
        t.SetLocalEulerAngles({x, y, 0});
        return t;
    }
};

// Angles are in degrees. A full stick is worth one degree per step and a positive value increases
// the angle, which lowers the boom.
struct BoomCase {
    float start;
    float stick;
    float after;
};

// The cases cover free travel, both stops, starts just outside the travel (21 and 299) and the
// seam. Crossing the seam does not keep the remainder: 359.5 + 1 lands on 0, not 0.5, and 0.5 - 1
// lands on 359.99, not 359.5.
TEST_F(SticksFixture, BoomStepsByTheStickAndStopsInTheBandsAcrossTheSeam) {
    // Travel from 300 (raised) up through 360/0 to 20 (lowered).
    const BoomCase cases[] = {
        {10, 0, 10},         {10, 1, 11},          {10, 0.5f, 10.5f}, {10, -1, 9},       {10, -0.5f, 9.5f},
        {19, 1, 20},         {19.5f, 1, 20},       {20, 1, 20},       {20, 0.5f, 20},    {21, -1, 20},
        {0.5f, -1, 359.99f}, {0.5f, -0.5f, 0},     {359.5f, 1, 0},    {359.5f, 0.5f, 0}, {350, 1, 351},
        {301, -1, 300},      {300.5f, -1, 300},    {300, -1, 300},    {300, -0.5f, 300}, {300, 1, 301},
        {299, 1, 300},       {350, -0.5f, 349.5f},
    };
    auto& controls = left.gameObject().AddComponent<ExcavatorControlls>();
    controls.UpperLimitFullArmAngle = 300;
    controls.LowerLimitFullArmAngle = 20;
    Transform& boom = Joint("Boom", 0);
    Transform& base = Joint("Base", 0, 45);
    controls.FullArm = &boom.gameObject();
    controls.ExcBase = &base.gameObject();
    for (const BoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " stick " << c.stick);
        StepFrom(boom, {c.start, 0, 0}, left, {0, c.stick});
        // A thousandth of a degree absorbs rounding yet still tells 359.99 from 360.
        EXPECT_NEAR(boom.localEulerAngles().x, c.after, 1e-3);
        EXPECT_FLOAT_EQ(controls.VerticalMovement, c.stick);
    }
    // Released: the joints stay where the last step left them.
    Hold(left, {});
    // Read only after Hold(), whose step still turns the boom by the last value: the final case
    // ends at 349.5 and the release step takes it on to 349.
    Vec3 rest = boom.localEulerAngles();
    world.Step(5);
    EXPECT_EQ(boom.localEulerAngles(), rest);
    EXPECT_FLOAT_EQ(base.localEulerAngles().y, 45);  // straight up and down never swings
}

// A held stick asks for another degree in every step, so the five extra steps show that the boom
// neither creeps past a stop nor bounces off it.
TEST_F(SticksFixture, BoomHeldAgainstAStopStaysThere) {
    auto& controls = left.gameObject().AddComponent<ExcavatorControlls>();
    controls.UpperLimitFullArmAngle = 300;
    controls.LowerLimitFullArmAngle = 20;
    Transform& boom = Joint("Boom", 0);
    controls.FullArm = &boom.gameObject();
    controls.ExcBase = &Joint("Base", 0).gameObject();
    StepFrom(boom, {301, 0, 0}, left, {0, -1});
    world.Step(5);
    EXPECT_FLOAT_EQ(boom.localEulerAngles().x, 300);
    StepFrom(boom, {19, 0, 0}, left, {0, 1});
    world.Step(5);
    EXPECT_FLOAT_EQ(boom.localEulerAngles().x, 20);
}

// The stick's x turns the base about y and its y turns the boom about x. The base has no stops
// here and crosses the seam as the boom does, landing on 0 or 359.99.
TEST_F(SticksFixture, SwingWrapsBothWaysAndMovesWithTheBoomOnADiagonal) {
    auto& controls = left.gameObject().AddComponent<ExcavatorControlls>();
    controls.UpperLimitFullArmAngle = 300;
    controls.LowerLimitFullArmAngle = 20;
    Transform& boom = Joint("Boom", 10);
    Transform& base = Joint("Base", 0, 359.5f);
    controls.FullArm = &boom.gameObject();
    controls.ExcBase = &base.gameObject();
    StepFrom(base, {0, 359.5f, 0}, left, {1, 0});
    EXPECT_FLOAT_EQ(base.localEulerAngles().y, 0);
    EXPECT_FLOAT_EQ(boom.localEulerAngles().x, 10);
    StepFrom(base, {0, 0.5f, 0}, left, {-1, 0});
    EXPECT_NEAR(base.localEulerAngles().y, 359.99f, 1e-3);
    StepFrom(base, {0, 100, 0}, left, {0.6f, 0.8f});  // on the rim: both joints in one step
    // StepFrom() reset the base alone, so both joints are put back and stepped once more with the
    // stick still held. {0.6, 0.8} has length 1 and is not shortened at the rim, which gives 100 +
    // 0.6 and 10 + 0.8.
    boom.SetLocalEulerAngles({10, 0, 0});
    base.SetLocalEulerAngles({0, 100, 0});
    world.Step();
    EXPECT_NEAR(base.localEulerAngles().y, 100.6f, 1e-4);
    EXPECT_NEAR(boom.localEulerAngles().x, 10.8f, 1e-4);
}

struct DiggingFixture : SticksFixture {
    // Initialised after the SticksFixture constructor has run, so the right stick exists. The
    // joints and limits are then set before the next step of the world.
    ExcavatorControllsDigging& digging = right.gameObject().AddComponent<ExcavatorControllsDigging>();
    Transform& hand = Joint("Hand", 70);
    Transform& arm = Joint("Arm", 40);
    DiggingFixture() {
        digging.ExcavatorHand = &hand.gameObject();
        digging.ExcavatorArm = &arm.gameObject();
        // Hand travel 320 → 0 → 100; arm 15 → 150.
        digging.ExcavatorHandAngleLimitUpper = 320;
        // Upper means the end reached with a negative stick, not the larger number. The hand's 320
        // is above its 100 because its travel crosses zero, which the arm's does not.
        digging.ExcavatorHandAngleLimitLower = 100;
        digging.ExcavatorArmAngleLimitUpper = 15;
        digging.ExcavatorArmAngleLimitLower = 150;
    }
    // The stored flags as two digits, picked up first: "10" is picked up, "01" dropped, "00"
    // neither.
    std::string Keys() {
        return std::to_string(PlayerState::GetInt("HasHandPickedUp")) +
               std::to_string(PlayerState::GetInt("HasHandDropedDown"));
    }
};

// The joint rests at 70, inside the 50 to 90 pick-up window, yet nothing is reported, because the
// flags judge the commanded angle in handX and not the joint itself.
TEST_F(DiggingFixture, UntouchedHandReportsNeitherWhateverItsAngle) {
    world.Step(3);
    EXPECT_FALSE(digging.HasHandPickedUp);
    EXPECT_FALSE(digging.HasHandDropedDown);
    EXPECT_EQ(Keys(), "00");
    EXPECT_FLOAT_EQ(hand.localEulerAngles().x, 70);
}

TEST_F(DiggingFixture, FlagsTrailTheCommandedHandByOneStep) {
    StepFrom(hand, {69, 0, 0}, right, {1, 0});
    EXPECT_FLOAT_EQ(digging.handX, 70);
    EXPECT_EQ(Keys(), "00");  // evaluated on the angle before this step
    Hold(right, {});          // its step still moves the hand once, to 71
    EXPECT_TRUE(digging.HasHandPickedUp);
    EXPECT_EQ(Keys(), "10");
    // Tipping the bucket out to 340 drops it.
    StepFrom(hand, {341, 0, 0}, right, {-1, 0});
    // The step inside Hold() judges the 340 reached before it and moves the hand to 339. Both lie
    // in the 330 to 350 drop window, so the extra step below leaves the answer unchanged.
    Hold(right, {});
    world.Step();
    EXPECT_EQ(Keys(), "01");
    EXPECT_FLOAT_EQ(arm.localEulerAngles().x, 40);  // left and right never move the arm
}

// The two hands read the angles in opposite senses. With excavatorFrontHand false, 50 to 90 picks
// up and 330 to 350 drops; with it true, 330 to 355 picks up and 5 to 10 drops.
TEST_F(DiggingFixture, HandWindowsAreInclusiveForBothHands) {
    struct Case {
        bool front;
        float handX;
        bool up, down;
    };
    const Case cases[] = {
        {false, 50, true, false},      {false, 90, true, false},     {false, 49.9f, false, false},
        {false, 90.1f, false, false},  {false, 330, false, true},    {false, 350, false, true},
        {false, 350.5f, false, false}, {false, 0, false, false},     {true, 5, false, true},
        {true, 10, false, true},       {true, 10.5f, false, false},  {true, 330, true, false},
        {true, 355, true, false},      {true, 355.5f, false, false}, {true, 70, false, false},
    };
    for (const Case& c : cases) {
        digging.excavatorFrontHand = c.front;
        // Writing handX and calling the setters directly bypasses stick and physics, so edges such
        // as 90.1 are tested exactly. Each call must also clear a flag left set by the case
        // before.
        digging.handX = c.handX;
        digging.SetHasHandPickedUp();
        digging.SetHasHandDropedDown();
        EXPECT_EQ(digging.HasHandPickedUp, c.up) << c.front << " " << c.handX;
        EXPECT_EQ(digging.HasHandDropedDown, c.down) << c.front << " " << c.handX;
    }
}

// The stick's x moves the hand and its y the arm, one degree per step at full stick. Only the
// hand's travel crosses the seam.
TEST_F(DiggingFixture, HandAndArmStepByTheirStopsAndTheSeam) {
    struct Case {
        const char* joint;
        float start;
        Vec2 stick;
        float after;
    };
    const Case cases[] = {
        {"hand", 0.5f, {-1, 0}, 359.99f}, {"hand", 359.5f, {1, 0}, 0}, {"hand", 99.5f, {1, 0}, 100},
        {"hand", 100, {0.5f, 0}, 100},    {"hand", 321, {-1, 0}, 320}, {"hand", 320, {-0.5f, 0}, 320},
        {"hand", 30, {0.5f, 0}, 30.5f},   {"arm", 16, {0, -1}, 15},    {"arm", 15, {0, -1}, 15},
        {"arm", 149.5f, {0, 1}, 150},     {"arm", 150, {0, 1}, 150},   {"arm", 60, {0, -0.5f}, 59.5f},
        {"arm", 60, {0, 1}, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.joint << " from " << c.start);
        // Wrapped in std::string so that the text is compared; two plain char pointers would
        // compare addresses.
        Transform& t = std::string(c.joint) == "hand" ? hand : arm;
        StepFrom(t, {c.start, 0, 0}, right, c.stick);
        EXPECT_NEAR(t.localEulerAngles().x, c.after, 1e-3);
        // handX must match the angle after stops and seam are applied, not the raw sum. In the arm
        // cases the expected value is an arm angle, so it is not compared.
        if (&t == &hand) {
            EXPECT_NEAR(digging.handX, c.after, 1e-3);
        }
    }
    Hold(right, {0.6f, 0.8f});  // diagonal: hand and arm in one step
    hand.SetLocalEulerAngles({30, 0, 0});
    arm.SetLocalEulerAngles({60, 0, 0});
    world.Step();
    EXPECT_NEAR(hand.localEulerAngles().x, 30.6f, 1e-4);
    EXPECT_NEAR(arm.localEulerAngles().x, 60.8f, 1e-4);
}

struct CraneFixture : SticksFixture {
    CraneMovement& movement = left.gameObject().AddComponent<CraneMovement>();
    CraneSecondPart& second = right.gameObject().AddComponent<CraneSecondPart>();
    Transform& first = Joint("FirstPart", 0, 180);
    Transform& jib = Joint("SecondPart", 0);
    CraneFixture() {
        movement.firstPart = &first.gameObject();
        second.secondPartOfCrane = &jib.gameObject();
        // Degrees per step at full stick, so the first part turns half a degree and the second a
        // whole one.
        movement.speed = 0.5f;
        second.speed = 1;
        world.Step();  // the components find their sticks at start
    }
};

// From 33 the steps give 33.5, then 34, and then 34.5 is computed, logged and brought back to 34.
TEST_F(CraneFixture, LoweringStopsAtThirtyFourWhileEachFrameIsUnderADegree) {
    StepFrom(first, {33, 180, 0}, left, {0, 1});
    world.Step(3);
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 34);
    EXPECT_TRUE(world.log().Contains("newVertical value: 1 x :34.5"));
    // A whole degree per frame steps over the band and the boom keeps turning.
    movement.speed = 1;
    // The stick is still held: 34 becomes 35, which the stop does not catch, and then 36.
    world.Step(2);
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 36);
}

TEST_F(CraneFixture, RaisingRunsDownThroughZeroAndEndsStraightUp) {
    StepFrom(first, {0.25f, 180, 0}, left, {0, -1});
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 359.75f);
    // The stick is still held at -1, so these steps go from 270.5 to 270 and then stay there.
    first.SetLocalEulerAngles({270.5f, 180, 0});
    world.Step(3);
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 270);
    StepFrom(first, {270, 180, 0}, left, {0, 1});
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 270.5f);
    // Straight up, yaw and roll turn about the same axis, so this shows that the yaw survived the
    // visit to 270.
    EXPECT_FLOAT_EQ(first.localEulerAngles().y, 180);
}

// Slewing up across the seam lands on 0 and drops the remainder, but slewing down keeps it: 0.5 -
// 1 is -0.5, which reads back as 359.5.
TEST_F(CraneFixture, SlewWrapsUpwardAndNegativeReadsBack) {
    movement.speed = 1;
    StepFrom(first, {0, 359.5f, 0}, left, {1, 0});
    EXPECT_FLOAT_EQ(first.localEulerAngles().y, 0);
    StepFrom(first, {0, 0.5f, 0}, left, {-1, 0});
    EXPECT_FLOAT_EQ(first.localEulerAngles().y, 359.5f);
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 0);
}

// The joint travels from 0 to 150 and listens only to the stick's y. The log shows the angle
// before the stop is applied: 149.5 + 1 is logged as 150.5 and ends at 150.
TEST_F(CraneFixture, SecondJointStopsAtZeroAndAtItsFold) {
    StepFrom(jib, {0.5f, 0, 0}, right, {0, -1});
    EXPECT_FLOAT_EQ(jib.localEulerAngles().x, 0);
    StepFrom(jib, {10, 0, 0}, right, {1, 0});  // sideways does nothing
    EXPECT_FLOAT_EQ(jib.localEulerAngles().x, 10);
    StepFrom(jib, {149.5f, 0, 0}, right, {0, 1});
    EXPECT_FLOAT_EQ(jib.localEulerAngles().x, 150);
    EXPECT_TRUE(world.log().Contains("x value: 150.5"));
    world.Step();
    EXPECT_FLOAT_EQ(jib.localEulerAngles().x, 150);
}

TEST_F(CraneFixture, UntouchedSticksLeaveTheCraneAlone) {
    first.SetLocalEulerAngles({10, 90, 0});
    jib.SetLocalEulerAngles({20, 0, 0});
    world.Step(10);
    EXPECT_FLOAT_EQ(first.localEulerAngles().x, 10);
    EXPECT_FLOAT_EQ(first.localEulerAngles().y, 90);
    EXPECT_FLOAT_EQ(jib.localEulerAngles().x, 20);
    // Both parts log a value when they turn, so an empty log shows that neither tried to.
    EXPECT_FALSE(world.log().ContainsPart("value"));
}

// The linkage follows the joints: the barrel from its mount towards the rod's end, the rod back from it.
TEST(MachineLinkage, RamSpansItsMountsAsTheJointTurnsAndTheHookHangsPlumb) {
    test::TestWorld world{0.02};
    GameObject& upper = world.Create("Upper");
    GameObject& mount = world.Create("Mount", &upper.transform());
    GameObject& boom = world.Create("Boom", &upper.transform());
    boom.transform().SetLocalPosition({0, 1, 0});
    GameObject& end = world.Create("End", &boom.transform());
    // At pitch 0 the end is 1 up and 2 out from the mount, about 2.24 away, so the two 1.2
    // cylinders overlap.
    end.transform().SetLocalPosition({0, 0, 2});
    GameObject& rig = world.Create("Ram", &upper.transform());
    GameObject& barrel = world.Create("Barrel", &rig.transform());
    GameObject& rod = world.Create("Rod", &rig.transform());
    GameObject& hook = world.Create("Hook", &boom.transform());
    // As a child of the boom the hook would tilt with it; the hanger has to cancel that.
    hook.AddComponent<PlumbHanger>();
    auto& ram = rig.AddComponent<HydraulicRam>();
    ram.from = &mount;
    ram.to = &end;
    ram.barrel = &barrel;
    ram.rod = &rod;
    ram.barrelLength = 1.2f;
    ram.rodLength = 1.2f;
    for (float pitch : {0.0f, 330.0f, 20.0f}) {
        SCOPED_TRACE(pitch);
        // The yaw of 30 turns the ram out of the y-z plane, so an aim worked out in two dimensions
        // would fail.
        boom.transform().SetLocalEulerAngles({pitch, 30, 0});
        world.Step();
        Vec3 a = mount.transform().position(), b = end.transform().position();
        Vec3 dir = (b - a).normalized();
        // A cylinder's axis is its local y; its ends are half its length either side of its centre.
        Vec3 barrelAxis = barrel.transform().up();
        // For unit vectors 1 means the same direction; a barrel pointing backwards would give -1.
        EXPECT_NEAR(Dot(barrelAxis, dir), 1, 1e-4);
        EXPECT_NEAR(Distance(barrel.transform().position() - barrelAxis * 0.6f, a), 0, 1e-4);
        EXPECT_NEAR(Distance(rod.transform().position() + rod.transform().up() * 0.6f, b), 0, 1e-4);
        EXPECT_NEAR(barrel.transform().localScale().y, 1.2f, 1e-5);
        EXPECT_NEAR(Dot(hook.transform().up(), Vec3::Up()), 1, 1e-4);
    }
}

}  // namespace
}  // namespace gw
