/*
 * Small scenes of boxes and balls are stepped through a physics world, and the tests check what
 * contact hooks report, where bodies end up and what rays, lines and spheres find. Nearly all of
 * them share a fixture whose helpers build static boxes and moving balls, with a logging behaviour
 * attached where contacts matter. Some queries deliberately run straight after a transform or
 * component changes, with no step between, because they must answer for the scene as it is at that
 * moment. One test builds no physics world at all and checks that queries then report no hit.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Writes down every contact hook it hears, as "enter:Other", "exit:Other", "hit:Other".
class ContactLog : public Behaviour {
public:
    // Kept in order of arrival and mostly compared as a whole list, so a repeated, missing or
    // swapped event fails the test, not just a wrong name.
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider& other) override { seen.push_back("enter:" + other.name()); }
    void OnTriggerExit(Collider& other) override { seen.push_back("exit:" + other.name()); }
    void OnCollisionEnter(Collision& c) override { seen.push_back("hit:" + c.gameObject->name()); }
};

// The physics world is built from the engine inside the test world, so it has to be declared after
// it. Members are destroyed in reverse order, which also takes the physics down while the engine
// still exists.
struct PhysicsFixture : ::testing::Test {
    test::TestWorld world{0.02};
    PhysicsWorld physics{world.engine()};

    // The box is centred on pos and size is its full extent: a box 1 deep at z = 5 has its near
    // face at 4.5. It gets no Rigidbody, so it stays put unless code moves it. Size and trigger
    // flag are set after the component is added, so physics has to pick up values that change on a
    // live collider.
    GameObject& Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject& g = world.Create(name);
        g.transform().SetPosition(pos);
        auto& c = g.AddComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return g;
    }
    // The radius of 0.5 is behind many expected numbers below, such as a ball resting at y = 0.5.
    // Without gravity the ball hovers or keeps the velocity it was given, which makes its path
    // easy to work out.
    GameObject& Ball(const std::string& name, Vec3 pos, bool gravity = true) {
        GameObject& g = world.Create(name);
        g.transform().SetPosition(pos);
        g.AddComponent<SphereCollider>().radius = 0.5f;
        auto& rb = g.AddComponent<Rigidbody>();
        rb.useGravity = gravity;
        return g;
    }
};

// The gate spans x from -1 to 1 and the ball's radius is 0.5, so they overlap while the ball's
// centre is between -1.5 and 1.5. Starting at -5 with 5 m/s, that is from about 0.7 s to 1.3 s,
// well inside the 3 s run.
TEST_F(PhysicsFixture, TriggerEnterAndExitOncePerOverlapOnBothObjects) {
    GameObject& gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, true);
    auto& gateLog = gate.AddComponent<ContactLog>();
    GameObject& ball = Ball("Ball", {-5, 0, 0}, false);
    auto& ballLog = ball.AddComponent<ContactLog>();
    ball.GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    world.RunFor(3.0);
    EXPECT_EQ(gateLog.seen, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    EXPECT_EQ(ballLog.seen, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
    EXPECT_GT(ball.transform().position().x, 5.0f);  // a trigger does not push back
}

// The nose has a collider but no Rigidbody of its own, so it counts as part of the car's body. Its
// events go to the nose and to the car, while the bay is told of the collider that entered, not of
// the body.
TEST_F(PhysicsFixture, TriggerOnChildOfBodyAlsoReachesTheBodyObject) {
    GameObject& bay = Box("Bay", {0, 0, 0}, {2, 2, 2}, true);
    bay.AddComponent<ContactLog>();
    GameObject& car = Ball("Car", {-6, 0, 0}, false);
    auto& carLog = car.AddComponent<ContactLog>();
    GameObject& nose = world.Create("Nose", &car.transform());
    // One metre ahead puts the nose's centre half a metre beyond the front of the car's own
    // sphere, so it is the nose that reaches the bay first.
    nose.transform().SetLocalPosition({1, 0, 0});
    nose.SetTag("VehicleFront");
    nose.AddComponent<BoxCollider>().isTrigger = true;
    auto& noseLog = nose.AddComponent<ContactLog>();
    car.GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    // Stepping stops as soon as the nose has heard something, and the other two logs are read with
    // no further step. All three must therefore be told within the same step.
    ASSERT_TRUE(world.StepUntil([&] { return !noseLog.seen.empty(); }, 300));
    EXPECT_EQ(noseLog.seen.front(), "enter:Bay");
    EXPECT_EQ(carLog.seen.front(), "enter:Bay");
    auto& bayLog = *bay.GetComponent<ContactLog>();
    ASSERT_FALSE(bayLog.seen.empty());
    EXPECT_EQ(bayLog.seen.front(), "enter:Nose");
}

// The ground's top is at y = 0 and the ball drops 1.5 m before touching it. Lying there for the
// rest of the run must not add more hits, and neither may a small bounce.
TEST_F(PhysicsFixture, CollisionBeginReachesBothOnce) {
    GameObject& ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto& groundLog = ground.AddComponent<ContactLog>();
    GameObject& ball = Ball("Ball", {0, 2, 0});
    auto& ballLog = ball.AddComponent<ContactLog>();
    world.RunFor(3.0);
    EXPECT_EQ(groundLog.seen, (std::vector<std::string>{"hit:Ball"}));
    EXPECT_EQ(ballLog.seen, (std::vector<std::string>{"hit:Ground"}));
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);  // resting on the ground
}

// Going kinematic must clear the velocity, and the position is compared exactly because a held
// body may not drift at all. After the release the fall starts again from rest: at ordinary Earth
// gravity one second gives about 4.9 m and 9.8 m/s, so the limits of 3 m and 5 m/s leave room.
TEST_F(PhysicsFixture, KinematicHoldStopsAndReleaseLetsItFall) {
    GameObject& ball = Ball("Ball", {0, 50, 0});
    auto& rb = *ball.GetComponent<Rigidbody>();
    world.RunFor(1.0);
    ASSERT_LT(rb.velocity().y, -5.0f);
    rb.SetKinematic(true);
    EXPECT_EQ(rb.velocity(), Vec3{});
    Vec3 held = ball.transform().position();
    world.RunFor(1.0);
    EXPECT_EQ(ball.transform().position(), held);
    rb.SetKinematic(false);
    world.RunFor(1.0);
    EXPECT_LT(ball.transform().position().y, held.y - 3.0f);
    EXPECT_LT(rb.velocity().y, -5.0f);
}

TEST_F(PhysicsFixture, HeldBodyFollowsItsTransform) {
    GameObject& ball = Ball("Ball", {0, 10, 0});
    ball.GetComponent<Rigidbody>()->SetKinematic(true);
    world.Step();
    // No step follows this move, so the cast itself has to see the new position. The ball's top is
    // then at 1 + 0.5 = 1.5.
    ball.transform().SetPosition({30, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({30, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Ball");
    EXPECT_NEAR(hit.point.y, 1.5f, 0.01f);
}

// Along the z axis the near faces lie at 1.5 (Ignored), 4.5 (Trigger) and 9.5 (Wall). The default
// mask passes over the nearest one because of its layer, but a mask that names that layer finds
// it.
TEST_F(PhysicsFixture, CastsHitTriggersAndRespectMasks) {
    GameObject& trigger = Box("Trigger", {0, 0, 5}, {2, 2, 1}, true);
    trigger.SetLayer(4);
    GameObject& wall = Box("Wall", {0, 0, 10}, {2, 2, 1});
    GameObject& ignored = Box("Ignored", {0, 0, 2}, {2, 2, 1});
    ignored.SetLayer(kIgnoreRaycastLayer);
    (void)wall;
    struct Case {
        int mask;
        const char* expect;  // nearest hit, or "" for none
    };
    for (Case c : {Case{kDefaultMask, "Trigger"}, Case{kDefaultMask & ~LayerBit(4), "Wall"},
                   Case{LayerBit(kIgnoreRaycastLayer), "Ignored"}, Case{LayerBit(7), ""}}) {
        RaycastHit hit;
        bool any = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, c.mask);
        // The collider is read only after a hit, so a miss becomes an empty name and can be
        // compared like the other cases.
        EXPECT_EQ(any ? hit.collider->name() : std::string(), c.expect) << "mask " << c.mask;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 20}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}));  // stops short of the trigger
    // Trigger and Wall are the two; Ignored is left out by the default mask here as well.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100).size(), 2u);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));        // no end given
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100));  // no direction, no hit

    // The sphere covers z from 3 to 5. It reaches the trigger's face at 4.5 but not the Ignored
    // box, which ends at 2.5.
    auto near = Physics::OverlapSphere({0, 0, 4}, 1.0f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near.front()->name(), "Trigger");
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 4}, 1.0f, LayerBit(0)).empty());
}

// A body of two parts on different layers above the ground: the filter decides part by part, and a cast
// told to skip the body (as a wheel skips its own vehicle) sees through every part of it.
TEST_F(PhysicsFixture, CastFiltersSeeThroughABodyPartByPart) {
    // From above, the ray meets the roof at y = 4, then the bed at y = 3, then the ground.
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& truck = world.Create("Truck");
    truck.transform().SetPosition({0, 3, 0});
    auto& rb = truck.AddComponent<Rigidbody>();
    // Held, so that the step below does not let the truck drop.
    rb.SetKinematic(true);
    GameObject& roof = world.Create("Roof", &truck.transform());
    roof.transform().SetLocalPosition({0, 1, 0});
    roof.AddComponent<BoxCollider>();
    roof.SetLayer(4);
    GameObject& bed = world.Create("Bed", &truck.transform());
    bed.AddComponent<BoxCollider>();
    world.Step();
    PhysicsWorld* w = PhysicsWorld::Active();
    ASSERT_NE(w, nullptr);
    struct Case {
        int mask;
        bool skipTruck;
        const char* expect;
    };
    // Masking out layer 4 removes only the roof and uncovers the bed, though both belong to one
    // body. Skipping the truck drops both parts and leaves the ground. With layer 4 alone and the
    // truck skipped nothing is left, since the ground is on another layer.
    for (Case c : {Case{kDefaultMask, false, "Roof"}, Case{kDefaultMask & ~LayerBit(4), false, "Bed"},
                   Case{LayerBit(4), false, "Roof"}, Case{kDefaultMask, true, "Ground"},
                   Case{LayerBit(4), true, ""}}) {
        PhysicsWorld::CastFilter f;
        f.layerMask = c.mask;
        f.ignore = c.skipTruck ? &rb : nullptr;
        RaycastHit hit;
        bool any = w->Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, f);
        EXPECT_EQ(any ? hit.collider->name() : std::string(), c.expect) << c.mask << " " << c.skipTruck;
        // The first entry of the full list must be the nearest hit, the same one the single cast
        // gives.
        std::vector<RaycastHit> all = w->RaycastAll({0, 10, 0}, {0, -1, 0}, 20, f);
        EXPECT_EQ(all.empty() ? std::string() : all.front().collider->name(), c.expect);
    }
}

// Rays meet boxes (alone, turned, or as parts of a body) at their faces to a tenth of a millimetre, with
// the face's normal; a ray past a corner or along a face's plane outside it misses.
TEST_F(PhysicsFixture, RaysMeetBoxFacesExactly) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& turned = Box("Turned", {10, 1, 0}, {2, 2, 2});
    turned.transform().SetLocalEulerAngles({0, 45, 0});
    GameObject& truck = world.Create("Truck");
    truck.transform().SetPosition({-10, 2, 0});
    truck.AddComponent<Rigidbody>().SetKinematic(true);
    GameObject& bed = world.Create("Bed", &truck.transform());
    bed.transform().SetLocalPosition({0, 0.25f, 0});
    bed.AddComponent<BoxCollider>().size = {2, 0.5f, 4};
    world.Step();
    const float diagonal = std::sqrt(2.0f);
    struct Case {
        Vec3 from, dir;
        const char* expect;  // "" for no hit within 50 m
        float distance;
        Vec3 normal;
    };
    // At z = 0.3 the box turned by 45 degrees begins at x = 10 - (1.4142 - 0.3), about 8.886,
    // hence 10.3 - diagonal. The bed spans y from 2 to 2.5 and z from -2 to 2, so a ray from y = 9
    // travels 6.5, and one at z = 2.01 passes it by a centimetre and goes 9 to the ground. The
    // last ray runs in the plane of the bed's top, but at z = 3, beyond its edge.
    for (Case c : {Case{{3, 7, 3}, {0, -1, 0}, "Ground", 7, {0, 1, 0}},
                   Case{{10, 5, 0}, {0, -1, 0}, "Turned", 3, {0, 1, 0}},
                   Case{{0, 1, 0.3f}, {1, 0, 0}, "Turned", 10.3f - diagonal, {-0.7071f, 0, 0.7071f}},
                   Case{{-10, 9, 1.5f}, {0, -1, 0}, "Bed", 6.5f, {0, 1, 0}},
                   Case{{-20, 2.25f, 0}, {1, 0, 0}, "Bed", 9, {-1, 0, 0}},
                   Case{{-10, 9, 2.01f}, {0, -1, 0}, "Ground", 9, {0, 1, 0}},
                   Case{{0, 2.01f, 0}, {1, 0, 0}, "", 0, {}},
                   Case{{-20, 2.5f, 3}, {1, 0, 0}, "", 0, {}}}) {
        RaycastHit hit;
        const bool any = Physics::Raycast(c.from, c.dir, 50, hit);
        EXPECT_EQ(any ? hit.collider->name() : std::string(), c.expect) << c.from.x << " " << c.from.y;
        // Distance and normal mean something only for an expected hit; a wrong hit or miss has
        // already been reported by the name check.
        if (!any || !*c.expect) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.expect;
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f) << c.expect;
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f) << c.expect;
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f) << c.expect;
    }
    // From inside a box the ray still finds what lies beyond it as before.
    RaycastHit hit;
    // The box's underside and the ground's top are both at y = 0, so only a hit is asked for, not
    // which collider gave it.
    ASSERT_TRUE(Physics::Raycast({10, 1, 0}, {0, -1, 0}, 50, hit));
}

TEST_F(PhysicsFixture, ChildColliderMovesWithItsParent) {
    GameObject& arm = world.Create("Arm");
    GameObject& bucket = world.Create("Bucket", &arm.transform());
    bucket.transform().SetLocalPosition({0, 0, 3});
    bucket.AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 3}, {0, -1, 0}, 20, hit));
    arm.transform().SetLocalEulerAngles({0, 90, 0});  // swings the bucket to +x
    world.Step();
    // The old place must be empty too; a second copy of the bucket left behind would pass the
    // check at the new place alone.
    EXPECT_FALSE(Physics::Raycast({0, 10, 3}, {0, -1, 0}, 20));
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Bucket");
}

TEST_F(PhysicsFixture, PartOfABodyMovesWithTheJointAndTheBody) {
    GameObject& digger = Ball("Digger", {0, 0, 0}, false);
    GameObject& boom = world.Create("Boom", &digger.transform());
    GameObject& bucket = world.Create("Bucket", &boom.transform());
    bucket.transform().SetLocalPosition({0, 0, 4});
    bucket.AddComponent<BoxCollider>();
    // This step takes the bucket into the body at its first place, so turning the boom afterwards
    // has to move a part already in use.
    world.Step();
    boom.transform().SetLocalEulerAngles({0, 90, 0});
    world.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({4, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Bucket");
    // The bucket has no body of its own, so the hit names the one further up its parents.
    EXPECT_EQ(hit.rigidbody(), digger.GetComponent<Rigidbody>());
    // Taking a part off leaves the rest of the body as it was.
    bucket.GetComponent<BoxCollider>()->SetEnabled(false);
    // Switching the collider off counts at once, without a step.
    EXPECT_FALSE(Physics::Raycast({4, 10, 0}, {0, -1, 0}, 20));
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Digger");
    world.scene().DestroyNow(&boom);
    world.Step(2);
    // The digger's own sphere is the one collider left after the boom and the bucket below it are
    // gone.
    EXPECT_EQ(physics.colliderCount(), 1);
}

TEST_F(PhysicsFixture, DisabledOrHiddenColliderSendsExitAndNoMoreContacts) {
    for (bool hide : {false, true}) {
        // The second round is built 100 m away, because the zone and ball of the first round are
        // still in the scene.
        GameObject& zone = Box(hide ? "ZoneH" : "ZoneD", {0, 0, 100.0f * hide}, {4, 4, 4}, true);
        auto& zoneLog = zone.AddComponent<ContactLog>();
        GameObject& ball = Ball("Ball", {0, 0, 100.0f * hide}, false);
        world.Step(2);
        ASSERT_EQ(zoneLog.seen, (std::vector<std::string>{"enter:Ball"}));
        if (hide)
            ball.Hide();
        else
            ball.GetComponent<SphereCollider>()->SetEnabled(false);
        // Checked before any step: disabling or hiding sends the exit from within the call itself.
        // The steps that follow must not send it again.
        EXPECT_EQ(zoneLog.seen, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
        world.Step(5);
        EXPECT_EQ(zoneLog.seen.size(), 2u);
        EXPECT_FALSE(Physics::Raycast({0, 10, 100.0f * hide}, {0, -1, 0}, 20, kAllLayers & ~LayerBit(0)));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 10, 100.0f * hide}, {0, -1, 0}, 20, hit));
        EXPECT_NE(hit.collider->name(), "Ball");
        // Back on: a fresh overlap.
        if (hide)
            ball.Show();
        else
            ball.GetComponent<SphereCollider>()->SetEnabled(true);
        world.Step(2);
        EXPECT_EQ(zoneLog.seen.back(), "enter:Ball");
    }
}

TEST_F(PhysicsFixture, DestroyingAnObjectInsideItsTriggerEventIsSafe) {
    class SelfDestroy : public Behaviour {
    public:
        // This destroys the object whose hook is still running, so nothing of the component may be
        // touched after the call.
        void OnTriggerEnter(Collider&) override { gameObject().scene().DestroyNow(&gameObject()); }
    };
    GameObject& point = Box("Waypoint", {0, 0, 0}, {2, 2, 2}, true);
    point.AddComponent<SelfDestroy>();
    // Placed inside the waypoint, so the overlap is found as soon as the world steps.
    GameObject& ball = Ball("Ball", {0, 0, 0}, false);
    auto& ballLog = ball.AddComponent<ContactLog>();
    world.Step(3);
    EXPECT_EQ(world.scene().Find("Waypoint"), nullptr);
    // Which side hears of the overlap first is left open. If the waypoint goes first it may be
    // gone before the ball is told, so an empty log is accepted as well.
    EXPECT_TRUE(ballLog.seen.empty() || ballLog.seen.front() == "enter:Waypoint");
    EXPECT_EQ(physics.colliderCount(), 1);
}

TEST_F(PhysicsFixture, RemovingTheBodyLeavesStaticColliders) {
    GameObject& ball = Ball("Ball", {0, 5, 0});
    world.Step();
    // Only the body goes. The collider stays in the world as a still one, so the ball hangs where
    // it was and a ray finds it with no rigidbody attached.
    ball.GetComponent<Rigidbody>()->SetEnabled(false);
    Vec3 at = ball.transform().position();
    world.RunFor(1.0);
    EXPECT_EQ(ball.transform().position(), at);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(PhysicsFixture, BadNumbersAreRefusedAndTheWorldGoesOn) {
    GameObject& ball = Ball("Ball", {0, 5, 0});
    auto& rb = *ball.GetComponent<Rigidbody>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rb.AddForce({nan, 0, 0});
    // The refused value must leave the old velocity in place: the ball still has to fall normally
    // from y = 5 in the checks below.
    rb.SetVelocity({0, std::numeric_limits<float>::infinity(), 0});
    EXPECT_TRUE(world.log().ContainsPart("ignored a force that is not a finite number"));
    EXPECT_TRUE(world.log().ContainsPart("ignored a velocity that is not a finite number"));
    GameObject& odd = Box("Odd", {10, 0, 0}, {nan, 1, -2});  // a bad size counts as nothing
    odd.GetComponent<BoxCollider>()->center = {nan, 0, 0};
    world.RunFor(0.5);
    Vec3 p = ball.transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_LT(p.y, 5.0f);
    // Unlike the force and velocity above, the bad position is looked for in the log only after
    // stepping.
    ball.transform().SetPosition({nan, 0, 0});
    world.Step(3);
    EXPECT_TRUE(world.log().ContainsPart("Ball was placed at a position that is not a number"));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, 20, hit));  // the odd box is still there, thin
}

// With no physics world built here, the collider has nothing to register with and the query must
// leave the hit empty. This also relies on worlds from earlier tests no longer being active once
// destroyed.
TEST(PhysicsWithoutWorld, QueriesAnswerNothing) {
    test::TestWorld world;
    world.Create("Lonely").AddComponent<BoxCollider>();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, nullptr);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Casts between steps see the scene as it is now: a still collider moved by code (directly or through a
// parent) is found at its new place by the very next cast, and repeated casts over a still scene agree.
TEST_F(PhysicsFixture, CastsBetweenStepsSeeMovesMadeSinceTheLastCast) {
    // A grid of 20 by 10 boxes, 3 m apart, reaching x = 57 and z = 27, so the crate at x = 100
    // stands clear of it.
    for (int i = 0; i < 200; ++i)
        Box("Still", {3.0f * static_cast<float>(i % 20), 0, 3.0f * static_cast<float>(i / 20)}, {1, 1, 1});
    GameObject& holder = world.Create("Holder");
    GameObject& crate = Box("Crate", {100, 0, 0}, {1, 1, 1});
    crate.transform().SetParent(&holder.transform());
    world.Step();
    RaycastHit hit;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Physics::Raycast({100, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    crate.transform().SetPosition({200, 0, 0});
    EXPECT_FALSE(Physics::Raycast({100, 10, 0}, {0, -1, 0}, 20));
    ASSERT_TRUE(Physics::Raycast({200, 10, 0}, {0, -1, 0}, 20, hit));
    // Only the parent is touched here; the crate is carried along to (200, 0, 50) and the next
    // cast must notice that.
    holder.transform().SetPosition({0, 0, 50});
    ASSERT_TRUE(Physics::Raycast({200, 10, 50}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    // Box number 21 stands at (3, 3): 21 % 20 = 1 and 21 / 20 = 1, each times 3. The boxes that
    // never moved must still be found after the crate's moves.
    ASSERT_TRUE(Physics::Raycast({3, 10, 3}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->name(), "Still");
}

}  // namespace
}  // namespace gw
