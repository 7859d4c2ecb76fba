/*
 * Checks small scene behaviours one at a time in a bare simulated world: contact relays that
 * re-arm, components that show or hide other objects, and fades and pulses. Each test builds its
 * own objects in code, sets the component's fields, then moves time on by whole frames and reads
 * the result. Contacts are handed straight to the relay's callbacks, so no bodies have to meet.
 * Timed behaviours are sampled shortly before and after the moment they should act, and a link to
 * an object or component tells whether it has been removed.
 */
#include <gtest/gtest.h>

#include "gameplay/collision_and_trigger_handler.h"
#include "gameplay/object_enablers.h"
#include "gameplay/ui_pulses.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas_group.h"
#include "shell/hdk_ui_fade.h"
#include "support/test_world.h"

namespace gw {
namespace {

// A volume with an unarmed relay, a car carrying the tag the relay answers to and a cone without
// it. The world is declared first because the references below are initialised from it, in
// declaration order. The two counters show how often each callback really ran.
struct RelayWorld {
    test::TestWorld world{0.1};
    GameObject& volume = world.Create("Volume");
    CollisionAndTriggerHandler& relay = volume.AddComponent<CollisionAndTriggerHandler>();
    GameObject& car = world.Create("Car");
    BoxCollider& carCollider = car.AddComponent<BoxCollider>();
    GameObject& cone = world.Create("Cone");
    BoxCollider& coneCollider = cone.AddComponent<BoxCollider>();
    int triggers = 0;
    int collisions = 0;
    RelayWorld() {
        car.SetTag("PlayerCar");
        relay.triggerCallBack.AddListener([this] { ++triggers; });
        relay.collisionCallBack.AddListener([this] { ++collisions; });
        world.Step();
    }
    Collision HitBy(BoxCollider& c) { return Collision{&c, &c.gameObject(), {}, {}}; }
};

TEST(CollisionAndTriggerHandler, TriggerFiresOncePerThreeSecondsForTheTaggedObjectOnly) {
    RelayWorld w;
    w.relay.isTriggerToBeCalled = true;
    w.relay.OnTriggerEnter(w.coneCollider);
    EXPECT_EQ(w.triggers, 0);
    // The cone's entry must not have used up the arming, or this one would not count.
    w.relay.OnTriggerEnter(w.carCollider);
    w.world.RunFor(1);
    w.relay.OnTriggerEnter(w.carCollider);  // a second car within 3 s
    EXPECT_EQ(w.triggers, 1);
    EXPECT_EQ(w.world.log().Count("Trigger Called"), 1);
    EXPECT_FALSE(w.relay.isTriggerToBeCalled);
    // 1 + 1.85 = 2.85 s after the firing the relay is still disarmed; the next 0.2 s brings it to
    // 3.05 s, past the re-arm.
    w.world.RunFor(1.85);
    EXPECT_FALSE(w.relay.isTriggerToBeCalled) << "not before 3 s";
    w.world.RunFor(0.2);
    EXPECT_TRUE(w.relay.isTriggerToBeCalled);
    w.relay.OnTriggerEnter(w.carCollider);
    EXPECT_EQ(w.triggers, 2);
}

TEST(CollisionAndTriggerHandler, UnarmedRelaysNeverFireNorRearm) {
    RelayWorld w;
    w.relay.OnTriggerEnter(w.carCollider);
    Collision hit = w.HitBy(w.carCollider);
    w.relay.OnCollisionEnter(hit);
    // Longer than the 3 s re-arm, so an ignored contact that had wrongly scheduled one would show
    // up in the flags.
    w.world.RunFor(5);
    EXPECT_EQ(w.triggers + w.collisions, 0);
    EXPECT_FALSE(w.relay.isTriggerToBeCalled);
    EXPECT_FALSE(w.relay.isCollisionToBeCalled);
}

TEST(CollisionAndTriggerHandler, CollisionRelayRearmsAndBothCanRemoveTheComponent) {
    {
        RelayWorld w;
        w.relay.isCollisionToBeCalled = true;
        Collision byCone = w.HitBy(w.coneCollider);
        Collision byCar = w.HitBy(w.carCollider);
        w.relay.OnCollisionEnter(byCone);
        w.relay.OnCollisionEnter(byCar);
        // A second hit in the same frame: the relay disarms as it fires, not on the next step, so
        // the count stays at 1.
        w.relay.OnCollisionEnter(byCar);
        EXPECT_EQ(w.collisions, 1);
        EXPECT_TRUE(w.world.log().Contains("Collision called"));
        w.world.RunFor(2.85);
        EXPECT_FALSE(w.relay.isCollisionToBeCalled) << "not before 3 s";
        w.world.RunFor(0.2);
        EXPECT_TRUE(w.relay.isCollisionToBeCalled);
    }
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger);
        RelayWorld w;
        // The link turns false once the component is removed. After that w.relay refers to a dead
        // component, so only the link, the volume and the counters are read.
        Link<CollisionAndTriggerHandler> relay(&w.relay);
        if (trigger) {
            w.relay.isTriggerToBeCalled = w.relay.isDestroyAfterTrigger = true;
            w.relay.OnTriggerEnter(w.carCollider);
        } else {
            w.relay.isCollisionToBeCalled = w.relay.isDestroyAfterCollision = true;
            Collision byCar = w.HitBy(w.carCollider);
            w.relay.OnCollisionEnter(byCar);
        }
        w.world.Step();
        EXPECT_FALSE(relay);
        EXPECT_FALSE(w.volume.destroyed());
        w.world.RunFor(4);  // the dropped re-arm must not run on a dead component
        EXPECT_EQ(w.triggers + w.collisions, 1);
    }
}

TEST(EnableWhenAllEnable, IgnoresUnsetEntriesAndCanRemoveItselfInTheSameFrame) {
    test::TestWorld world;
    GameObject& a = world.Create("A");
    GameObject& b = world.Create("B");
    GameObject& target = world.Create("Target");
    b.Hide();
    target.Hide();
    GameObject& watcherObject = world.Create("Watcher");
    auto& watcher = watcherObject.AddComponent<EnableWhenAllEnable>();
    // The unset entry in the middle must neither block the watcher nor end its check: B, listed
    // after it, still decides.
    watcher.ToCheck = {Link<GameObject>(&a), Link<GameObject>(), Link<GameObject>(&b)};
    watcher.ToEnable = {Link<GameObject>(&target), Link<GameObject>()};
    watcher.SelfDestructAfter = true;
    Link<GameObject> watcherLink(&watcherObject);
    world.Step(3);
    EXPECT_FALSE(target.shown());
    b.Show();
    world.Step();
    EXPECT_TRUE(target.shown());
    EXPECT_FALSE(watcherLink);  // gone at the end of the frame that showed the targets
}

TEST(EnableWhenAllEnable, EmptyWatchListShowsAtOnce) {
    test::TestWorld world;
    GameObject& target = world.Create("Target");
    target.Hide();
    world.Add<EnableWhenAllEnable>("Watcher").ToEnable = {Link<GameObject>(&target)};
    world.Step();
    EXPECT_TRUE(target.shown());
}

TEST(DisableOnEnable, HidesItsTargetsEachTimeAndStopsAtAnUnsetEntry) {
    test::TestWorld world;
    GameObject& first = world.Create("First");
    GameObject& last = world.Create("Last");
    GameObject& owner = world.Create("Owner");
    // Hidden before the component is added, so the list can be filled before the first showing
    // acts on it.
    owner.Hide();
    auto& d = owner.AddComponent<DisableOnEnable>();
    d.ToDisable = {Link<GameObject>(&first), Link<GameObject>(&last)};
    // The targets are hidden inside this call; no frame runs before they are checked.
    owner.Show();
    EXPECT_FALSE(first.shown());
    EXPECT_FALSE(last.shown());
    first.Show();
    owner.Hide();
    owner.Show();
    EXPECT_FALSE(first.shown());

    // With a gap in the middle, First is hidden and Last, listed after the gap, stays shown.
    d.ToDisable = {Link<GameObject>(&first), Link<GameObject>(), Link<GameObject>(&last)};
    first.Show();
    last.Show();
    owner.Hide();
    world.Step();
    owner.Show();
    EXPECT_FALSE(first.shown());
    EXPECT_TRUE(last.shown());
}

TEST(EnableAfterDelay, ShowsTheSetObjectsAfterTheDelay) {
    test::TestWorld world(0.1);
    GameObject& target = world.Create("Target");
    target.Hide();
    auto& e = world.Add<EnableAfterDelay>("Enabler");
    e.Objects = {Link<GameObject>(), Link<GameObject>(&target)};
    e.Delay = 1;
    world.RunFor(0.95);
    EXPECT_FALSE(target.shown());
    world.RunFor(0.2);
    EXPECT_TRUE(target.shown());
}

// A panel that starts fully transparent, with the fade component the pulsing behaviours drive. It
// only refers to objects the world holds, so the world must outlive it, and its members must not
// be used once the panel's object is removed.
struct FadedPanel {
    explicit FadedPanel(test::TestWorld& world) : object(world.Create("Panel")) {
        group = &object.AddComponent<CanvasGroup>();
        group->alpha = 0;
        fade = &object.AddComponent<HDK_UIFade>();
    }
    GameObject& object;
    CanvasGroup* group;
    HDK_UIFade* fade;
};

TEST(FadeInOutAdvanced, RunsCountCyclesThenRemovesItsObject) {
    test::TestWorld world(0.1);
    FadedPanel panel(world);
    auto& f = panel.object.AddComponent<FadeInOutAdvanced>();
    f.Count = 3;
    f.SelfDestructAfter = true;
    Link<GameObject> object(&panel.object);
    world.Step();  // starts at t = 0.1
    // Visible from 1 s after start for 2 s, then 1 s hidden, three times.
    struct Sample {
        double at;
        bool in;
        int cycles;
    };
    // Cycle n, from 0, fades in at 3n + 1 s and out at 3n + 3 s, and is counted at the fade-out:
    // at 6.5 s the second has ended at 6 s, giving 2. Before the first fade-in neither flag is
    // set, hence the extra test on cycles for TextOut.
    for (Sample s : {Sample{0.5, false, 0}, Sample{1.5, true, 0}, Sample{3.5, false, 1}, Sample{4.5, true, 1},
                     Sample{6.5, false, 2}, Sample{7.5, true, 2}, Sample{9.5, false, 3}}) {
        SCOPED_TRACE(s.at);
        // The small tolerance keeps rounding in the summed 0.1 s steps from costing an extra
        // frame.
        world.StepUntil([&] { return world.engine().time() >= 0.1 + s.at - 1e-9; });
        EXPECT_EQ(panel.fade->TextIn, s.in);
        EXPECT_EQ(panel.fade->TextOut, !s.in && s.cycles > 0);
        EXPECT_EQ(f.cyclesDone(), s.cycles);
    }
    EXPECT_TRUE(object);
    // The last fade-out is at 9 s, so the object is still there 0.5 s later and gone by 1.2 s
    // after it.
    world.RunFor(0.7);  // FadeDuration after the last fade-out
    EXPECT_FALSE(object);
}

TEST(FadeInOutAdvanced, DefaultCountGivesOneCycle) {
    test::TestWorld world(0.1);
    FadedPanel panel(world);
    auto& f = panel.object.AddComponent<FadeInOutAdvanced>();
    // Long enough for three cycles, which would end at 3, 6 and 9 s, so a count of 1 shows that it
    // stopped.
    world.RunFor(10);
    EXPECT_EQ(f.cyclesDone(), 1);
    EXPECT_TRUE(panel.fade->TextOut);
    EXPECT_FLOAT_EQ(panel.group->alpha, 0.0f);
}

TEST(FadeInOut, PulsesFromZeroToOneAndBackInFourSeconds) {
    test::TestWorld world(0.05);
    FadedPanel panel(world);
    panel.object.AddComponent<FadeInOut>();
    world.Step();
    world.RunFor(1);
    // Alpha climbs from 0 to 1 in 2 s, on average 0.025 per 0.05 s frame, so the tolerance allows
    // about one frame of slip.
    EXPECT_NEAR(panel.group->alpha, 0.5f, 0.03f);
    world.RunFor(1);
    EXPECT_GT(panel.group->alpha, 0.95f);
    world.RunFor(2);
    EXPECT_LT(panel.group->alpha, 0.05f);
    world.RunFor(1);
    EXPECT_NEAR(panel.group->alpha, 0.5f, 0.05f);  // and again
}

TEST(ScaleUpDown, PingPongMatchesTheTriangleWave) {
    struct Case {
        float t, length, expected;
    };
    // The wave repeats every 2 × length: with 0.3, t = 0.45 is on the way down and gives 0.6 -
    // 0.45 = 0.15, while 0.9 is one period plus 0.3, the peak again. A length of 0 must give 0
    // rather than a division by zero.
    for (Case c : {Case{0, 0.3f, 0}, Case{0.6f, 0.3f, 0}, Case{1.2f, 0.3f, 0}, Case{0.3f, 0.3f, 0.3f},
                   Case{0.9f, 0.3f, 0.3f}, Case{0.15f, 0.3f, 0.15f}, Case{0.45f, 0.3f, 0.15f}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(PingPong(c.t, c.length), c.expected, 1e-5);
    }
}

TEST(ScaleUpDown, PulsesBetweenOneAndOnePointThreeEveryTwoSeconds) {
    test::TestWorld world(0.1);
    auto& s = world.Add<ScaleUpDown>("Arrow");
    // Waits for absolute engine time, not a duration: the peak falls at 1 s and the scale is back
    // to 1 at 2 s.
    world.StepUntil([&] { return world.engine().time() >= 1 - 1e-9; });
    EXPECT_NEAR(s.transform().localScale().x, 1.3f, 1e-4);
    world.StepUntil([&] { return world.engine().time() >= 2 - 1e-9; });
    EXPECT_NEAR(s.transform().localScale().y, 1.0f, 1e-4);
}

}  // namespace
}  // namespace gw
