/*
 * Checks how VehicleEquipments switches a truck's two hydraulic supports on and off through their
 * animators. FunctionMode enables both and sets their parameter; DeActiveFunctionMode clears it
 * but lets the retract play before disabling them, so tests of leaving must run frames before they
 * look. The fixture builds the truck with bare animators, and GiveSlide adds real clips where the
 * timing matters.
 */
#include "equipment/vehicle_equipments.h"

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct SupportsFixture : ::testing::Test {
    test::TestWorld world;
    VehicleEquipments& equipments = world.Add<VehicleEquipments>("Truck");
    Animator& left = world.Add<Animator>("OutriggerLeft");
    Animator& right = world.Add<Animator>("OutriggerRight");

    SupportsFixture() {
        // Both start disabled, so an enabled animator later on proves that FunctionMode enabled
        // it.
        left.SetEnabled(false);
        right.SetEnabled(false);
        equipments.hydraulicSupportAnimatorController = {&left, &right};
    }
    void ExpectSupports(bool on) {
        for (Animator* a : {&left, &right}) {
            EXPECT_EQ(a->GetBool("ActiveHydraulicSupport"), on) << a->name();
            EXPECT_EQ(a->enabled(), on) << a->name();
        }
    }
};

TEST_F(SupportsFixture, EnteringTwiceChangesNothingMoreButLogsAgain) {
    equipments.FunctionMode();
    ExpectSupports(true);
    equipments.FunctionMode();
    ExpectSupports(true);
    EXPECT_EQ(world.log().Count(" support 0: True"), 2);
}

TEST_F(SupportsFixture, LeavingWithoutEnteringEndsDisabledAndFalse) {
    left.SetEnabled(true);
    left.SetBool("ActiveHydraulicSupport", true);
    equipments.DeActiveFunctionMode();
    // These animators have no clips and so no slide to wait for: two frames are enough for the
    // stop.
    world.Step(2);
    ExpectSupports(false);
    EXPECT_FALSE(world.log().ContainsPart("support"));
}

// A support that slides out in 1 s and back in 0.5 s, as the vehicles' outriggers do.
void GiveSlide(Animator& a) {
    a.parameters = {AnimParameter{"ActiveHydraulicSupport", false}};
    // Stowed runs x from 1 to 0 in 0.5 s and Extended from 0 to 1 in 1 s; the rule picks Extended
    // while the parameter is true.
    a.defaultClip = "Stowed";
    a.rules = {AnimRule{"ActiveHydraulicSupport", true, "Extended"}};
    a.clips = {AnimClip{"Stowed", false, 1, {AnimCurve{"", AnimProperty::Position, {{0, {1, 0, 0}}, {0.5f, {0, 0, 0}}}}}},
               AnimClip{"Extended", false, 1, {AnimCurve{"", AnimProperty::Position, {{0, {0, 0, 0}}, {1, {1, 0, 0}}}}}}};
}

// Leaving function mode plays the retract before the animators stop: the supports come back in, and only
// then are they disabled. Entering again during the retract keeps them running.
TEST_F(SupportsFixture, LeavingPlaysTheRetractThenStopsTheAnimators) {
    GiveSlide(left);
    GiveSlide(right);
    equipments.FunctionMode();
    world.RunFor(1.5);
    EXPECT_NEAR(left.transform().localPosition().x, 1, 1e-3);
    equipments.DeActiveFunctionMode();
    EXPECT_TRUE(equipments.retracting());
    // Half of the 0.5 s retract: the supports have left x = 1 but must not be stopped yet.
    world.RunFor(0.25);
    EXPECT_TRUE(left.enabled() && right.enabled()) << "still coming in";
    EXPECT_LT(left.transform().localPosition().x, 0.99f);
    world.RunFor(1);
    ExpectSupports(false);
    EXPECT_NEAR(left.transform().localPosition().x, 0, 1e-3) << "stowed on screen";
    EXPECT_NEAR(right.transform().localPosition().x, 0, 1e-3);
    EXPECT_FALSE(equipments.retracting());

    equipments.FunctionMode();
    world.RunFor(1.5);
    equipments.DeActiveFunctionMode();
    world.RunFor(0.2);
    equipments.FunctionMode();  // back out before the retract ended
    // Long enough for the full 1 s slide out and well past the end of the abandoned retract, so a
    // stop left over from it would show here as disabled animators.
    world.RunFor(1.5);
    ExpectSupports(true);
    EXPECT_NEAR(left.transform().localPosition().x, 1, 1e-3);
}

TEST_F(SupportsFixture, MissingSecondSupportFailsTheCallAfterTheFirst) {
    // The first support is switched before the second is looked up, so the exception leaves the
    // left one on: the call does not roll back.
    equipments.hydraulicSupportAnimatorController = {&left};
    EXPECT_THROW(equipments.FunctionMode(), std::out_of_range);
    EXPECT_TRUE(left.GetBool("ActiveHydraulicSupport"));
}

}  // namespace
}  // namespace gw
