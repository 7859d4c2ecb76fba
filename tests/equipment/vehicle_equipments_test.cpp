/*
 * Checks that entering function mode enables both support animators and sets their flag, that
 * leaving undoes both, and how each call behaves when repeated, made out of order or given too few
 * supports.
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
        // Both start disabled, so finding them enabled later proves that the call did it.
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

// Only the left support is on, set by hand, so leaving must accept a mixed state. It logs nothing.
TEST_F(SupportsFixture, LeavingWithoutEnteringEndsDisabledAndFalse) {
    left.SetEnabled(true);
    left.SetBool("ActiveHydraulicSupport", true);
    equipments.DeActiveFunctionMode();
    ExpectSupports(false);
    EXPECT_FALSE(world.log().ContainsPart("support"));
}

TEST_F(SupportsFixture, LeavingAfterEnteringLowersBoth) {
    equipments.FunctionMode();
    equipments.DeActiveFunctionMode();
    ExpectSupports(false);
}

// The missing entry throws only when it is reached, and the first support stays switched on:
// nothing is rolled back.
TEST_F(SupportsFixture, MissingSecondSupportFailsTheCallAfterTheFirst) {
    equipments.hydraulicSupportAnimatorController = {&left};
    EXPECT_THROW(equipments.FunctionMode(), std::out_of_range);
    EXPECT_TRUE(left.GetBool("ActiveHydraulicSupport"));
}

}  // namespace
}  // namespace gw
