/*
 * Checks that an Animator picks its clip from bool parameters, moves child objects by path and
 * holds or blends poses over time. Rules are matched against the parameters, and the default clip
 * plays when none fits. The first tests build clips in code on a truck with one leg, while the
 * last loads a controller from a JSON resource. Time moves in steps of 0.02 s.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/run_config.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw {
namespace {

// One position curve with two keys, at 0 and at the given second. The path names the child to
// move, counted from the animator's own object.
AnimClip Slide(const std::string& name, const std::string& path, Vec3 from, Vec3 to, float seconds) {
    AnimClip c;
    c.name = name;
    c.curves.push_back({path, AnimProperty::Position, {{0, from}, {seconds, to}}});
    return c;
}

// With the parameter true the rule picks Extend, which lowers the leg from 0 to -1 in 1 s;
// otherwise the default Retract raises it again. The cross-fade is 0, so the leg shows the clip's
// own pose.
struct Supports : ::testing::Test {
    test::TestWorld world{0.02};
    GameObject& truck = world.Create("Truck");
    GameObject& leg = world.Create("Leg", &truck.transform());
    Animator& anim = truck.AddComponent<Animator>();

    Supports() {
        anim.crossFade = 0;
        anim.parameters.push_back({"ActiveHydraulicSupport", false});
        anim.clips.push_back(Slide("Extend", "Leg", {0, 0, 0}, {0, -1, 0}, 1));
        anim.clips.push_back(Slide("Retract", "Leg", {0, -1, 0}, {0, 0, 0}, 1));
        anim.rules.push_back({"ActiveHydraulicSupport", true, "Extend"});
        anim.defaultClip = "Retract";
    }
};

TEST_F(Supports, ParameterPicksTheClip) {
    world.RunFor(1.2);
    EXPECT_EQ(anim.currentClip(), "Retract");
    EXPECT_NEAR(leg.transform().localPosition().y, 0, 1e-4f);
    anim.SetBool("ActiveHydraulicSupport", true);
    EXPECT_TRUE(anim.GetBool("ActiveHydraulicSupport"));
    world.RunFor(0.5);
    EXPECT_EQ(anim.currentClip(), "Extend");
    // Half of a 1 s slide over one unit. The tolerance of 0.05 allows for two and a half steps of
    // 0.02.
    EXPECT_NEAR(leg.transform().localPosition().y, -0.5f, 0.05f);
    world.RunFor(1.0);
    EXPECT_NEAR(leg.transform().localPosition().y, -1, 1e-4f);  // holds the last pose
    EXPECT_TRUE(anim.finished());
    EXPECT_FALSE(anim.GetBool("NoSuchParameter"));
}

TEST_F(Supports, DisabledAnimatorHoldsItsPose) {
    anim.SetBool("ActiveHydraulicSupport", true);
    world.RunFor(0.5);
    float y = leg.transform().localPosition().y;
    anim.SetEnabled(false);
    world.RunFor(1.0);
    // Compared exactly: a disabled animator must not write the pose at all.
    EXPECT_EQ(leg.transform().localPosition().y, y);
    anim.SetEnabled(true);
    world.RunFor(1.0);
    EXPECT_NEAR(leg.transform().localPosition().y, -1, 1e-4f);
}

TEST_F(Supports, NewClipFadesFromThePoseItFinds) {
    anim.crossFade = 0.5f;
    anim.SetBool("ActiveHydraulicSupport", true);
    world.RunFor(1.0);
    anim.SetBool("ActiveHydraulicSupport", false);  // retract from fully out, no jump
    world.Step();
    // One step into Retract the clip itself stands at about -0.98, so a value below -0.9 shows
    // that the leg left from where it was. The 1.5 s that follow cover both the 0.5 s fade and the
    // 1 s clip.
    EXPECT_LT(leg.transform().localPosition().y, -0.9f);
    world.RunFor(1.5);
    EXPECT_NEAR(leg.transform().localPosition().y, 0, 1e-4f);
}

TEST(AnimatorData, ControllerResourceAndBadPaths) {
    namespace fs = std::filesystem;
    test::TempFolder temp;
    const fs::path dir = temp.path();
    fs::create_directories(dir / "resources");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the animator reads it.
    std::ofstream(dir / "resources" / "CraneBody.json") << R"({"type": "AnimatorController", "fields": {
        "parameters": [{"name": "Close", "value": false}],
        "defaultClip": "Open",
        "rules": [{"parameter": "Close", "value": true, "clip": "Fold"}],
        "clips": [
          {"name": "Open", "curves": [{"path": "Boom", "property": "Rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [-40, 0, 0]}]}]},
          {"name": "Fold", "curves": [{"path": "Boom", "property": "Rotation", "keys": [{"time": 0, "value": [-40, 0, 0]}, {"time": 1, "value": [0, 0, 0]}]},
                                      {"path": "Missing/Part", "property": "Scale", "keys": [{"time": 0, "value": [1, 1, 1]}]}]}]}})";
    // The config is global, so it is saved here and put back after the inner block, once the world
    // that used the temporary assets is gone.
    RunConfig saved = RunConfig::Current();
    RunConfig cfg = saved;
    cfg.assets = dir;
    RunConfig::SetCurrent(cfg);
    {
        test::TestWorld world{0.02};
        GameObject& crane = world.Create("Crane");
        GameObject& boom = world.Create("Boom", &crane.transform());
        auto& anim = crane.AddComponent<Animator>();
        anim.crossFade = 0;
        anim.controller = "CraneBody";
        world.RunFor(1.2);
        // Euler angles read back in the range 0 to 360, so -40 comes out as 320.
        EXPECT_NEAR(boom.transform().localEulerAngles().x, 320, 0.5f);
        anim.SetBool("Close", true);
        world.RunFor(1.2);
        EXPECT_EQ(anim.currentClip(), "Fold");
        float x = boom.transform().localEulerAngles().x;
        // An angle near zero may read as 0.1 or as 359.9; taking the smaller of x and 360 - x
        // makes both 0.1.
        EXPECT_NEAR(std::min(x, 360 - x), 0, 0.5f);
        EXPECT_TRUE(world.log().ContainsPart("\"Missing/Part\", which is not there"));

        auto& broken = world.Create("Broken").AddComponent<Animator>();
        broken.controller = "NoSuchController";
        world.Step();
        EXPECT_TRUE(world.log().ContainsPart("controller \"NoSuchController\" could not be loaded"));
    }
    RunConfig::SetCurrent(saved);
}

}  // namespace
}  // namespace gw
