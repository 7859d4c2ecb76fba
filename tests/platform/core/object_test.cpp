#include <gtest/gtest.h>

#include "platform/core/event.h"
#include "platform/core/reflect.h"
#include "support/test_world.h"

namespace gw {

class Spawner : public Behaviour {
public:
    int count = 3;
    Link<GameObject> partner;
    Link<Transform> arm;
    Array<int> steps;
    // Left out of the registered fields, so a clone does not inherit it and it counts the OnCreate
    // runs of this instance alone.
    int created = 0;
    void OnCreate() override { ++created; }
    void Bump() { ++count; }
};
REGISTER_COMPONENT(Spawner, count, partner, arm, steps);
// SendMessage and Event find Bump by its name as a string, which works through this registration.
REGISTER_METHODS(Spawner, Bump);

namespace {

TEST(Transform, EulerAnglesReadBackNormalised) {
    test::TestWorld world;
    auto& g = world.Create("G");
    // Angles are expected back in the range from 0 up to 360: -0.5 + 360 = 359.5, 360 - 360 = 0,
    // 725 - 720 = 5 and -90 + 360 = 270.
    struct Case {
        Vec3 written, read;
    } cases[] = {{{-0.5f, 0, 0}, {359.5f, 0, 0}}, {{360, 0, 0}, {0, 0, 0}}, {{0, 725, -90}, {0, 5, 270}}};
    for (auto& c : cases) {
        g.transform().SetLocalEulerAngles(c.written);
        Vec3 r = g.transform().localEulerAngles();
        // The comparison is plain, not circular, so an angle read back as 359.9999 where 0 is
        // expected would fail.
        EXPECT_NEAR(r.x, c.read.x, 1e-3);
        EXPECT_NEAR(r.y, c.read.y, 1e-3);
        EXPECT_NEAR(r.z, c.read.z, 1e-3);
    }
}

TEST(Transform, ChildFollowsParentAndReparentKeepsWorldPlacement) {
    test::TestWorld world;
    auto& parent = world.Create("P");
    auto& child = world.Create("C", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 2});
    parent.transform().SetLocalPosition({1, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    // The parent's 90 degree turn about Y carries the child's offset (0, 0, 2) to (2, 0, 0);
    // adding the parent's position (1, 0, 0) gives x = 3 and z = 0.
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    child.transform().SetParent(nullptr);
    Vec3 q = child.transform().position();
    EXPECT_NEAR(q.x, 3, 1e-4);
    // The child had no rotation of its own, so keeping its world placement means taking over the
    // parent's 90 degrees as its local angle.
    EXPECT_NEAR(child.transform().localEulerAngles().y, 90, 1e-3);
    // As a root it is now found by its bare name, without the former parent in the path.
    EXPECT_EQ(world.scene().FindPath("C"), &child);
}

TEST(Objects, LinksReadAbsentAfterDestroyAndThrowOnUse) {
    test::TestWorld world;
    auto& a = world.Create("A");
    auto& s = world.Add<Spawner>("S");
    s.partner = &a;
    world.scene().Destroy(&a);
    EXPECT_TRUE(s.partner);  // destroyed at the end of the frame
    world.Step();
    EXPECT_FALSE(s.partner);
    EXPECT_THROW((void)s.partner->name(), MissingLink);
    // The array was never filled, so index 2 is past its end and has to throw instead of reading
    // stray memory.
    EXPECT_THROW(s.steps[2], std::out_of_range);
}

TEST(Objects, InstantiateCopiesFieldsAndRemapsInnerLinks) {
    test::TestWorld world;
    auto& tmpl = world.Create("Truck");
    auto& arm = world.Create("Arm", &tmpl.transform());
    auto& outside = world.Create("Outside");
    auto& s = tmpl.AddComponent<Spawner>();
    s.count = 7;
    s.arm = &arm.transform();
    s.partner = &outside;
    s.steps = {1, 2};
    auto& copy = world.scene().Instantiate(tmpl);
    auto* cs = copy.GetComponent<Spawner>();
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->count, 7);
    EXPECT_EQ(cs->steps.size(), 2u);
    // A link to something inside the cloned tree must point at the clone's counterpart, while the
    // link to an object outside the tree below keeps its target.
    EXPECT_EQ(cs->arm.get(), copy.transform().Find("Arm"));
    EXPECT_EQ(cs->partner.get(), &outside);
    // The template has already counted one OnCreate of its own; had that value been copied, the
    // clone's hook would have raised it to 2.
    EXPECT_EQ(cs->created, 1);
}

TEST(Objects, MessagesAndEventsCallRegisteredMethods) {
    test::TestWorld world;
    auto& s = world.Add<Spawner>("S");
    EXPECT_TRUE(s.gameObject().SendMessage("Bump"));
    EXPECT_FALSE(s.gameObject().SendMessage("Nope"));
    Event e;
    e.calls.push_back({&s.gameObject(), "Spawner", "Bump", {}});
    e.Invoke();
    // Starts at 3, plus one from the message and one from the event; the unknown name adds
    // nothing.
    EXPECT_EQ(s.count, 5);
}

class Caller : public Behaviour {
public:
    int calls = 0;
    void Tick() { ++calls; }
};

TEST(DelayedCalls, RunOnTimeRepeatAndDropWithTheirComponent) {
    test::TestWorld world(0.1);
    auto& c = world.Add<Caller>("C");
    c.Invoke(&Caller::Tick, 0.3);
    // Two steps of 0.1 reach 0.2, short of the 0.3 delay; the third step makes the call due.
    world.Step(2);
    EXPECT_EQ(c.calls, 0);
    world.Step();
    EXPECT_EQ(c.calls, 1);

    c.InvokeRepeating(&Caller::Tick, 0.1, 0.2);
    world.Step(5);  // at 0.1, 0.3, 0.5 after starting
    // One call from the single Invoke plus three repeats.
    EXPECT_EQ(c.calls, 4);
    c.CancelInvoke(&Caller::Tick);
    world.Step(5);
    EXPECT_EQ(c.calls, 4);

    // Hidden objects keep their delayed calls; destroyed components drop them.
    c.Invoke(&Caller::Tick, 0.1);
    c.gameObject().Hide();
    world.Step();
    EXPECT_EQ(c.calls, 5);
    c.Invoke(&Caller::Tick, 0.1);
    world.scene().DestroyNow(&c.gameObject());
    world.Step(3);
    // The component is gone by now, so its counter can't be read; a call made on it is looked for
    // through the log.
    EXPECT_FALSE(world.log().ContainsPart("Exception"));
}

class Looper : public Behaviour {
public:
    int ticks = 0;
    // Waits before it counts, so n ticks need n frames, and the loop counter lives in each
    // routine's own frame, which lets two instances run side by side.
    Routine Count(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            ++ticks;
        }
    }
    // Resumes after the inner routine has run to its end, so the total is 2 + 100 = 102.
    Routine Nested() {
        co_await Count(2);
        ticks += 100;
    }
    // The wait comes first so that the exception is raised while the engine resumes the routine,
    // not inside StartRoutine.
    Routine Fails() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
};

TEST(Routines, IndependentInstancesNestedAndFailing) {
    test::TestWorld world;
    auto& l = world.Add<Looper>("L");
    l.StartRoutine(l.Count(3));
    l.StartRoutine(l.Count(3));
    world.Step(5);
    EXPECT_EQ(l.ticks, 6);
    l.ticks = 0;
    l.StartRoutine(l.Nested());
    world.Step(3);
    EXPECT_EQ(l.ticks, 102);
    l.StartRoutine(l.Fails());
    world.Step(2);
    EXPECT_TRUE(world.log().ContainsPart("routine broke"));
    // A routine that threw counts as ended and must not stay on the running list.
    EXPECT_EQ(l.runningRoutines(), 0);

    l.StartRoutine(l.Count(100));
    world.scene().DestroyNow(&l);
    world.Step(3);  // the routine went with its component
}

TEST(Routines, UntilWaitsForItsCondition) {
    test::TestWorld world;
    auto& l = world.Add<Looper>("L");
    bool go = false;
    // A coroutine lambda reads its captures through the closure object, not from its own frame, so
    // r has to outlive the routine. Starting a temporary lambda here would leave go and l dangling
    // after the first wait.
    auto r = [&]() -> Routine {
        co_await Until([&] { return go; });
        l.ticks = 42;
    };
    l.StartRoutine(r());
    world.Step(3);
    EXPECT_EQ(l.ticks, 0);
    go = true;
    world.Step();
    EXPECT_EQ(l.ticks, 42);
}

TEST(Scenes, ActivationKeepsSurvivorsAndLogsTheLoad) {
    test::TestWorld world;
    auto& keep = world.Create("Keep");
    keep.AddComponent<Spawner>();
    keep.KeepOnSceneLoad();
    world.Create("Drop");
    world.engine().ActivateScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(world.scene().name(), "Next");
    EXPECT_NE(world.scene().FindPath("Keep"), nullptr);
    EXPECT_EQ(world.scene().FindPath("Drop"), nullptr);
    EXPECT_TRUE(world.log().Contains("Scene loaded: Next"));
    // Still 1 after the move: changing scene does not run OnCreate again on a survivor.
    EXPECT_EQ(world.scene().FindPath("Keep")->GetComponent<Spawner>()->created, 1);
    world.Step();
}


// Changes to the hierarchy made by hooks while a scene shows its objects leave every other object started once.
class SelfDestroyer : public Behaviour {
public:
    int mode = 0;  // 0: destroy own object, 1: destroy next sibling root, 2: add a root, 3: destroy a child
    Link<GameObject> victim;
    // Runs while activation is still walking the hierarchy, so each mode alters the very list
    // being walked. In mode 0 the hook goes on to read its own field after destroying its object,
    // which relies on DestroyNow not freeing memory at once.
    void OnCreate() override {
        if (mode == 0) Scene::Current().DestroyNow(&gameObject());
        if (mode == 1 || mode == 3) Scene::Current().DestroyNow(victim.get());
        if (mode == 2) Scene::Current().CreateObject("Added").AddComponent<Spawner>();
    }
};

class StartCounter : public Behaviour {
public:
    int starts = 0;
    // A skipped object would show 0 and one visited twice would show 2, so the test can tell both
    // from the expected 1.
    void OnStart() override { ++starts; }
};

TEST(Scenes, HooksThatChangeTheHierarchyDuringActivationSkipNoObject) {
    struct Case {
        const char* name;
        int mode;
        bool onChild;  // the hook runs on the first child of one root instead of a root
    };
    for (Case c : {Case{"root destroys itself", 0, false}, Case{"root destroys the next root", 1, false},
                   Case{"root adds a root", 2, false}, Case{"child destroys itself", 0, true},
                   Case{"child destroys its next sibling", 3, true}}) {
        SCOPED_TRACE(c.name);
        test::TestWorld world;
        auto next = std::make_unique<Scene>("Next");
        Scene& s = *next;
        // Suspending also holds back OnCreate until mode and victim are set; otherwise
        // AddComponent would run it with mode 0 and no victim.
        s.Suspend();  // built as the loader builds, shown at activation
        std::vector<GameObject*> counted;
        Transform* parent = c.onChild ? &s.CreateObject("Parent").transform() : nullptr;
        // Creation order is sibling order: the victim must come right after the doer, with the
        // three others behind it to reveal a skipped entry.
        GameObject& doer = s.CreateObject("Doer", parent);
        GameObject& victim = s.CreateObject("Victim", parent);
        for (int i = 0; i < 3; ++i) counted.push_back(&s.CreateObject("After" + std::to_string(i), parent));
        auto& d = doer.AddComponent<SelfDestroyer>();
        d.mode = c.mode;
        d.victim = &victim;
        counted.insert(counted.begin(), &victim);
        for (GameObject* g : counted) g->AddComponent<StartCounter>();
        // In these modes the victim is destroyed by the hook, so its pointer must leave the list
        // before the counts are read.
        if (c.mode == 1 || c.mode == 3) counted.erase(counted.begin());
        world.engine().ActivateScene(std::move(next));
        world.Step(2);
        for (GameObject* g : counted) EXPECT_EQ(g->GetComponent<StartCounter>()->starts, 1) << g->name();
        if (c.mode == 2) {
            ASSERT_NE(world.scene().FindPath("Added"), nullptr);
            EXPECT_EQ(world.scene().FindPath("Added")->GetComponent<Spawner>()->created, 1);
        }
    }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Lookups by type through bases, through an interface that sits at another address than the component,
// and past destroyed components.
struct Pressable {
    virtual ~Pressable() = default;
    virtual int Press() = 0;
};
class Plate : public Behaviour {
public:
    int weight = 1;
};
// Pressable comes first among the bases, so the Behaviour part lies at an offset and a lookup must
// adjust the pointer; reinterpreting it would make Press call through the wrong table.
class Lever : public Pressable, public Plate {
public:
    int Press() override { return 7; }
};
class Knob : public Plate {};

TEST(Objects, ComponentLookupsFollowBasesInterfacesAndSkipDestroyedOnes) {
    test::TestWorld world;
    auto& g = world.Create("G");
    auto& knob = g.AddComponent<Knob>();
    auto& lever = g.AddComponent<Lever>();
    auto& lever2 = g.AddComponent<Lever>();
    for (int round = 0; round < 2; ++round) {  // the second round reads the learnt casts
        EXPECT_EQ(g.GetComponent<Knob>(), &knob);
        // A lookup by base type gives the first match in attach order, and the knob was attached
        // before both levers.
        EXPECT_EQ(g.GetComponent<Plate>(), &knob);
        EXPECT_EQ(g.GetComponent<Lever>(), &lever);
        EXPECT_EQ(g.GetComponent<Pressable>(), static_cast<Pressable*>(&lever));
        EXPECT_EQ(g.GetComponent<Pressable>()->Press(), 7);
        EXPECT_EQ(g.GetComponents<Plate>(), (std::vector<Plate*>{&knob, &lever, &lever2}));
        EXPECT_EQ(g.GetComponent<Spawner>(), nullptr);
        EXPECT_EQ(g.GetComponent<Behaviour>(), &knob);
    }
    world.scene().DestroyNow(&lever);
    EXPECT_EQ(g.GetComponent<Pressable>(), static_cast<Pressable*>(&lever2));  // before the frame end
    world.Step();
    EXPECT_EQ(g.GetComponents<Lever>(), (std::vector<Lever*>{&lever2}));
    // The destroyed lever's slot is dropped by the end of the frame, leaving the knob and the
    // second lever.
    EXPECT_EQ(g.components().size(), 2u);
}

TEST(Transform, RotationWritesReadBackAsEulerAnglesAndClonesKeepThem) {
    test::TestWorld world;
    auto& g = world.Add<Spawner>("G");
    Quat q = Quat::Euler({10, 20, 30});
    g.transform().SetLocalRotation(q);
    GameObject& copy = world.scene().Instantiate(g.gameObject());
    for (const Transform* t : {&g.transform(), &copy.transform()}) {
        Vec3 e = t->localEulerAngles();
        EXPECT_NEAR(e.x, 10, 1e-3);
        EXPECT_NEAR(e.y, 20, 1e-3);
        EXPECT_NEAR(e.z, 30, 1e-3);
    }
    g.transform().SetLocalEulerAngles({0, 400, 0});  // written angles win over the old rotation's
    // 400 - 360 = 40, with nothing left of the earlier 20 degrees.
    EXPECT_NEAR(g.transform().localEulerAngles().y, 40, 1e-3);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

class Marker : public Behaviour {
public:
    std::vector<std::size_t>* seenOnDestroy = nullptr;
    void OnDestroy() override {
        // Passing true includes hidden objects, so the count recorded during destruction does not
        // depend on visibility.
        if (seenOnDestroy) seenOnDestroy->push_back(Scene::Current().FindAll<Marker>(true).size());
    }
};

// FindAll answers as a fresh walk would after every kind of hierarchy change, also from inside hooks.
TEST(Scenes, FindAllFollowsEveryHierarchyChange) {
    test::TestWorld world;
    Scene& scene = world.scene();
    auto& a = world.Add<Marker>("A");
    auto& parent = world.Create("P");
    auto& b = world.Create("B", &parent.transform()).AddComponent<Marker>();
    // Results come in tree order, not in the order components were added, which is why moving A
    // under P later puts it behind B.
    EXPECT_EQ(scene.FindAll<Marker>(), (std::vector<Marker*>{&a, &b}));
    parent.Hide();
    EXPECT_EQ(scene.FindAll<Marker>(), (std::vector<Marker*>{&a}));
    EXPECT_EQ(scene.FindAll<Marker>(true), (std::vector<Marker*>{&a, &b}));
    parent.Show();
    a.transform().SetParent(&parent.transform());  // now after B, under P
    EXPECT_EQ(scene.FindAll<Marker>(), (std::vector<Marker*>{&b, &a}));
    auto& c = world.Add<Marker>("C");
    EXPECT_EQ(scene.FindAll<Marker>(), (std::vector<Marker*>{&b, &a, &c}));
    std::vector<std::size_t> seen;
    b.seenOnDestroy = &seen;
    scene.DestroyNow(&b);
    // Called from within B's OnDestroy, the search finds A and C, hence 2; a stale cached answer
    // would give 3.
    EXPECT_EQ(seen, (std::vector<std::size_t>{2}));  // its own hook no longer finds it
    EXPECT_EQ(scene.FindAll<Marker>(), (std::vector<Marker*>{&a, &c}));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

std::vector<std::string> Names(const std::vector<Transform*>& list) {
    std::vector<std::string> out;
    for (Transform* t : list) out.push_back(t->gameObject().name());
    return out;
}

// A watcher lists each watched transform once per move, whoever moved it (itself, an ancestor, a re-parent),
// also when nobody read the placement in between, and forgets destroyed ones.
TEST(Transform, WatcherListsEachMovedTransformOnce) {
    test::TestWorld world;
    auto& root = world.Create("Root");
    auto& a = world.Create("A", &root.transform());
    auto& b = world.Create("B", &a.transform());
    auto& still = world.Create("Still");
    auto& other = world.Create("Other");
    TransformWatcher watcher;
    for (GameObject* g : {&a, &b, &still}) watcher.Watch(g->transform());
    EXPECT_TRUE(watcher.TakeMoved().empty());
    root.transform().SetLocalPosition({1, 0, 0});
    root.transform().SetLocalPosition({2, 0, 0});  // dirty already: nothing new to list
    b.transform().SetLocalPosition({0, 1, 0});
    other.transform().SetLocalPosition({5, 0, 0});
    EXPECT_EQ(Names(watcher.TakeMoved()), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(watcher.TakeMoved().empty());
    // Moved again with nobody reading the placement since it was taken: listed again.
    a.transform().SetLocalEulerAngles({0, 90, 0});
    EXPECT_EQ(Names(watcher.TakeMoved()), (std::vector<std::string>{"A", "B"}));
    still.transform().SetParent(&b.transform());
    EXPECT_EQ(Names(watcher.TakeMoved()), (std::vector<std::string>{"Still"}));
    root.transform().SetLocalPosition({3, 0, 0});
    world.scene().DestroyNow(&b);  // and Still under it, both gone at the end of the frame
    world.Step();
    EXPECT_EQ(Names(watcher.TakeMoved()), (std::vector<std::string>{"A"}));
    watcher.Unwatch(a.transform());
    root.transform().SetLocalPosition({4, 0, 0});
    EXPECT_TRUE(watcher.TakeMoved().empty());
    // Taken over by a second watcher, and the watcher may go before its transforms.
    {
        TransformWatcher second;
        second.Watch(a.transform());
        watcher.Watch(a.transform());
        root.transform().SetLocalPosition({5, 0, 0});
        EXPECT_TRUE(second.TakeMoved().empty());
        EXPECT_EQ(Names(watcher.TakeMoved()), (std::vector<std::string>{"A"}));
        second.Watch(root.transform());
    }
    root.transform().SetLocalPosition({6, 0, 0});
    EXPECT_EQ(Names(watcher.TakeMoved()), (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Sets its flag when the routine frame holding it goes.
struct Sentinel {
    int* gone;
    ~Sentinel() { ++*gone; }
};

class Sleeper : public Behaviour {
public:
    int woke = 0, framesGone = 0;
    Routine Sleep(double seconds) {
        Sentinel s{&framesGone};
        co_await Wait(seconds);
        ++woke;
    }
    Routine Tick() {
        Sentinel s{&framesGone};
        for (;;) co_await NextFrame();
    }
    Routine Hold(const bool* go) {
        Sentinel s{&framesGone};
        co_await Until([go] { return *go; });
        ++woke;
    }
};

// Stopped routines of every kind of wait give up their frames at the end of the frame they were stopped in,
// however long their wait had to run; the ones left wake as they would have, also after a great many
// stopped ones were cleared from the timed waits.
TEST(Routines, StoppedOnesGoAtTheEndOfTheFrameAndTheRestWakeOnTime) {
    test::TestWorld world{0.1};
    auto& l = world.Add<Sleeper>("L");
    bool go = false;
    std::vector<RoutineId> stop;
    for (int i = 0; i < 200; ++i) stop.push_back(l.StartRoutine(l.Sleep(1000 + i)));
    stop.push_back(l.StartRoutine(l.Tick()));
    stop.push_back(l.StartRoutine(l.Hold(&go)));
    l.StartRoutine(l.Sleep(0.95));
    l.StartRoutine(l.Hold(&go));
    world.Step();
    for (RoutineId id : stop) l.StopRoutine(id);
    EXPECT_EQ(l.framesGone, 0) << "not while the frame runs";
    world.Step();
    EXPECT_EQ(l.framesGone, 202);
    EXPECT_EQ(l.runningRoutines(), 2);
    world.Step(7);
    EXPECT_EQ(l.woke, 0);
    world.Step();
    EXPECT_EQ(l.woke, 1) << "the short wait woke on time";
    go = true;
    world.Step();
    EXPECT_EQ(l.woke, 2) << "only the condition left running woke";
    EXPECT_EQ(l.framesGone, 204);
    EXPECT_EQ(l.runningRoutines(), 0);
    // The same owner starts again at once: its new routines are not taken for the stopped ones.
    RoutineId again = l.StartRoutine(l.Sleep(0.15));
    l.StopRoutine(again);
    l.StartRoutine(l.Sleep(0.15));
    world.Step(3);
    EXPECT_EQ(l.woke, 3);
}

}  // namespace
}  // namespace gw
