#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/reflect.h"
#include "support/test_world.h"

namespace gw {
namespace {

std::vector<std::string>* g_trace = nullptr;

class Tracer : public Behaviour {
public:
    std::string id;
    void OnCreate() override { Log("create"); }
    void OnEnable() override { Log("enable"); }
    void OnStart() override { Log("start"); }
    void OnFrame() override { Log("frame"); }
    void OnAfterFrame() override { Log("after"); }
    void OnPhysicsStep() override { Log("physics"); }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    void Log(const std::string& what) {
        if (g_trace) g_trace->push_back(id + ":" + what);
    }
};

struct TraceScope {
    std::vector<std::string> trace;
    TraceScope() { g_trace = &trace; }
    ~TraceScope() { g_trace = nullptr; }
};

TEST(Engine, OneFrameRunsHooksInOrder) {
    TraceScope t;
    test::TestWorld world(0.02);
    auto& a = world.Add<Tracer>("A");
    a.id = "a";
    // Hooks run at attach time only after the id is set, so record from here on.
    t.trace.clear();
    world.Step();
    EXPECT_EQ(t.trace, (std::vector<std::string>{"a:start", "a:frame", "a:after"}));
    t.trace.clear();
    world.Step();
    EXPECT_EQ(t.trace, (std::vector<std::string>{"a:physics", "a:frame", "a:after"}));
}

TEST(Engine, CreateRunsWhenFirstShownAndStartOnce) {
    TraceScope t;
    test::TestWorld world;
    auto& g = world.Create("G");
    g.Hide();
    auto& tr = g.AddComponent<Tracer>();
    tr.id = "g";
    world.Step();
    EXPECT_TRUE(t.trace.empty());
    g.Show();
    EXPECT_EQ(t.trace, (std::vector<std::string>{"g:create", "g:enable"}));
    world.Step();
    g.Hide();
    g.Show();
    world.Step();
    int starts = 0;
    for (auto& s : t.trace) starts += s == "g:start";
    EXPECT_EQ(starts, 1);
}

class Waiter : public Behaviour {
public:
    std::vector<double> wakes;
    Routine WaitOnce(double s) {
        co_await Wait(s);
        wakes.push_back(Time::time());
    }
};

TEST(Engine, RoutinesWaitScaledTimeAndEndWhenHidden) {
    test::TestWorld world(1.0 / 60.0);
    auto& w = world.Add<Waiter>("W");
    w.StartRoutine(w.WaitOnce(1.0));
    w.StartRoutine(w.WaitOnce(1.0));
    world.Step(59);
    EXPECT_TRUE(w.wakes.empty());
    world.Step();
    EXPECT_EQ(w.wakes.size(), 2u);

    // Hidden before the wait ends, then shown again: the routine is over for good, whether the object was
    // hidden for no frame, for a few frames or past the wake time; one started after showing runs alone.
    for (int hiddenFrames : {0, 3, 40}) {
        SCOPED_TRACE(hiddenFrames);
        const std::size_t before = w.wakes.size();
        w.StartRoutine(w.WaitOnce(0.5));
        world.Step(6);
        w.gameObject().Hide();
        world.Step(hiddenFrames);
        w.gameObject().Show();
        EXPECT_EQ(w.runningRoutines(), 0);
        w.StartRoutine(w.WaitOnce(0.75));
        world.RunFor(0.5);
        EXPECT_EQ(w.wakes.size(), before) << "the first routine did not come back";
        world.RunFor(0.5);
        EXPECT_EQ(w.wakes.size(), before + 1) << "the routine started after showing";
    }
}

class Sleeper : public Behaviour {
public:
    std::vector<std::string>* trace = nullptr;
    bool go = false;
    void Note(const std::string& what) { trace->push_back(std::to_string(Time::frameCount()) + ":" + what); }
    Routine After(std::string name, WaitAwaiter wait) {
        co_await wait;
        Note(name);
    }
    Routine When(std::string name) {
        co_await Until([this] {
            Note("test " + std::to_string(id));
            return go;
        });
        Note(name);
    }
    Routine Frames(std::string name, int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            Note(name);
        }
    }
    int id = 0;
    void OnFrame() override {
        // Started in the frame step: a zero wait ends in this frame's routine phase, a frame wait in the
        // next.
        if (Time::frameCount() != 2 || id != 0) return;
        StartRoutine(After("zero-in-frame", Wait(0)));
        StartRoutine(Frames("next-in-frame", 1));
    }
};

TEST(Engine, RoutinesWakeInTheOrderTheirWaitsEnd) {
    std::vector<std::string> trace;
    test::TestWorld world(0.1);
    auto& s = world.Add<Sleeper>("S");
    auto& other = world.Add<Sleeper>("T");
    s.trace = other.trace = &trace;
    other.id = 1;
    other.StartRoutine(other.When("other-cond"));
    s.StartRoutine(s.After("scaled-0.25", Wait(0.25)));
    s.StartRoutine(s.Frames("frames", 3));
    s.StartRoutine(s.After("scaled-0.15", Wait(0.15)));
    s.StartRoutine(s.After("unscaled-0.15", WaitUnscaled(0.15)));
    s.StartRoutine(s.When("cond"));
    const RoutineId stopped = s.StartRoutine(s.After("stopped", Wait(0.15)));
    s.StartRoutine(s.After("zero", Wait(0)));
    s.StartRoutine(s.After("scaled-0.05", Wait(0.05)));
    world.Step();
    s.StopRoutine(stopped);
    s.go = other.go = true;
    world.Step(3);
    // Conditions are tested once per frame in the order their routines started (and at once when awaited);
    // then wakes go by wake time, ties and frame waits in the order the routines fell asleep.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"0:test 1", "0:test 0",                                         //
                                        "1:test 1", "1:test 0", "1:frames", "1:zero", "1:scaled-0.05",  //
                                        "2:test 1", "2:test 0", "2:other-cond", "2:cond", "2:frames",   //
                                        "2:scaled-0.15", "2:unscaled-0.15", "2:zero-in-frame",          //
                                        "3:next-in-frame", "3:frames", "3:scaled-0.25"}));
    EXPECT_EQ(s.runningRoutines(), 0);
    EXPECT_EQ(other.runningRoutines(), 0);

    // Routines stopped while asleep never wake, whatever they waited for.
    trace.clear();
    other.go = false;
    other.StartRoutine(other.After("late", Wait(5)));
    other.StartRoutine(other.After("late-unscaled", WaitUnscaled(5)));
    other.StartRoutine(other.When("late-cond"));
    other.StartRoutine(other.Frames("late-frames", 5));
    world.Step();
    other.StopAllRoutines();
    world.Step(60);
    EXPECT_EQ(trace, (std::vector<std::string>{"4:test 1", "5:test 1", "5:late-frames"}));
    EXPECT_EQ(other.runningRoutines(), 0);
}

TEST(Engine, TimeScaleSlowsRoutinesAndPhysics) {
    test::TestWorld world(0.02);
    auto& w = world.Add<Waiter>("W");
    world.engine().SetTimeScale(0.01f);
    w.StartRoutine(w.WaitOnce(0.02));
    world.Step(99);
    EXPECT_TRUE(w.wakes.empty());
    world.Step();
    EXPECT_EQ(w.wakes.size(), 1u);
    world.engine().SetTimeScale(0);
    world.Step(10);
    EXPECT_EQ(world.engine().physicsStepsLastFrame(), 0);
}

class Thrower : public Behaviour {
public:
    void OnFrame() override { throw std::runtime_error("boom"); }
};

TEST(Engine, ExceptionInOneComponentDoesNotStopOthers) {
    TraceScope t;
    test::TestWorld world;
    world.Add<Thrower>("Bad");
    auto& ok = world.Add<Tracer>("Good");
    ok.id = "ok";
    world.Step(2);
    EXPECT_TRUE(world.log().Contains("Exception in OnFrame of Bad (gw::(anonymous namespace)::Thrower): boom"))
        << world.log().texts().size();
    int frames = 0;
    for (auto& s : t.trace) frames += s == "ok:frame";
    EXPECT_EQ(frames, 2);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(Engine, PausedFramesRunNoGameHooksAndEndAsFrames) {
    TraceScope t;
    test::TestWorld world(0.02);
    auto& a = world.Add<Tracer>("A");
    a.id = "a";
    world.Step();
    t.trace.clear();
    world.engine().Pause();
    world.Step(3);
    EXPECT_TRUE(t.trace.empty());
    EXPECT_FALSE(world.engine().inFrame());  // work asked for between paused frames is not held back
    EXPECT_NEAR(world.engine().unscaledTime(), 0.08, 1e-9);
    world.engine().Resume();
    world.Step();
    EXPECT_EQ(t.trace, (std::vector<std::string>{"a:physics", "a:frame", "a:after"}));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Components with and without their own per-frame hooks, through an intermediate base, and ones that
// destroy or add others mid-frame: the frame loops call exactly the overridden hooks, in attach order.
class FrameOnly : public Behaviour {
public:
    std::string id;
    void OnFrame() override { g_trace->push_back(id + ":frame"); }
};
class Quiet : public Behaviour {};
class FromBase : public FrameOnly {};  // inherits the base's OnFrame
class AfterOnly : public Behaviour {
public:
    void OnAfterFrame() override { g_trace->push_back("after"); }
};
class Destroyer : public Behaviour {
public:
    Behaviour* victim = nullptr;
    GameObject* spawnOn = nullptr;
    void OnFrame() override {
        g_trace->push_back("destroyer:frame");
        if (victim) Scene::Current().DestroyNow(std::exchange(victim, nullptr));
        if (spawnOn) std::exchange(spawnOn, nullptr)->AddComponent<FrameOnly>().id = "late";
    }
};

TEST(Engine, FrameLoopsCallOverriddenHooksInAttachOrderAcrossMidFrameChanges) {
    TraceScope scope;
    test::TestWorld world;
    auto& a = world.Add<FrameOnly>("A");
    a.id = "a";
    world.Add<Quiet>("Q");
    auto& d = world.Add<Destroyer>("D");
    auto& b = world.Add<FromBase>("B");
    b.id = "b";
    auto& c = world.Add<FrameOnly>("C");
    c.id = "c";
    world.Add<AfterOnly>("After");
    world.Step();
    EXPECT_EQ(scope.trace,
              (std::vector<std::string>{"a:frame", "destroyer:frame", "b:frame", "c:frame", "after"}));

    scope.trace.clear();
    d.victim = &b;  // destroyed before its turn: never called again
    d.spawnOn = &world.Create("E");
    world.Step();
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"a:frame", "destroyer:frame", "c:frame", "after"}));
    scope.trace.clear();
    world.Step();  // the late one starts and runs from the next frame, after the others
    EXPECT_EQ(scope.trace,
              (std::vector<std::string>{"a:frame", "destroyer:frame", "c:frame", "late:frame", "after"}));
    for (Behaviour* x : world.scene().behaviours()) EXPECT_NE(x, nullptr);  // compacted at the frame end
    EXPECT_EQ(world.scene().behaviours().size(), 6u);
}

class PrivateFrame : public Behaviour {
    void OnFrame() override {}
};
class PhysicsAndTeardown : public Behaviour {
public:
    void OnPhysicsStep() override {}
    void OnDestroy() override {}
};
class QuietRegistered : public Behaviour {
public:
    int n = 0;
};
REGISTER_COMPONENT(QuietRegistered, n);

static_assert(detail::HookBitsOf<Quiet>() == 0);
static_assert(detail::HookBitsOf<FromBase>() == detail::kFrameHook);
static_assert(detail::HookBitsOf<PrivateFrame>() == detail::kFrameHook);
static_assert(detail::HookBitsOf<PhysicsAndTeardown>() == (detail::kPhysicsStepHook | detail::kTeardownHooks));
static_assert(detail::HookBitsOf<Tracer>() == detail::kAllHooks);

// Added by type, made by the registry (as the loader and copies do) or inherited through a base: a
// component is in a frame loop's list only when its type has that hook, so one without any is never visited.
TEST(Engine, FrameLoopsListOnlyComponentsWhoseTypeHasTheHook) {
    TraceScope scope;
    test::TestWorld world;
    auto& quiet = world.Add<Quiet>("Q");
    auto& inherited = world.Add<FromBase>("B");
    auto& hidden = world.Add<PrivateFrame>("P");
    auto& physics = world.Add<PhysicsAndTeardown>("Ph");
    auto& after = world.Add<AfterOnly>("A");
    GameObject& original = world.Create("Registered");
    auto& registered = original.AddComponent<QuietRegistered>();
    GameObject& copy = world.scene().Instantiate(original);
    const ComponentType* type = ComponentRegistry::Get().Find("QuietRegistered");
    ASSERT_NE(type, nullptr);
    Behaviour& made = world.Create("Made").Attach(type->create());
    Behaviour* copied = copy.GetComponent<QuietRegistered>();
    ASSERT_NE(copied, nullptr);

    auto listed = [&](Scene::Hook hook) -> const std::vector<Behaviour*>& { return world.scene().withHook(hook); };
    EXPECT_EQ(listed(Scene::Hook::Frame), (std::vector<Behaviour*>{&inherited, &hidden}));
    EXPECT_EQ(listed(Scene::Hook::AfterFrame), (std::vector<Behaviour*>{&after}));
    EXPECT_EQ(listed(Scene::Hook::PhysicsStep), (std::vector<Behaviour*>{&physics}));
    for (Behaviour* none : {static_cast<Behaviour*>(&quiet), static_cast<Behaviour*>(&registered), copied, &made})
        for (auto hook : {Scene::Hook::Frame, Scene::Hook::AfterFrame, Scene::Hook::PhysicsStep})
            EXPECT_EQ(std::count(listed(hook).begin(), listed(hook).end(), none), 0);
    inherited.id = "b";
    world.Step();
    EXPECT_EQ(scope.trace, (std::vector<std::string>{"b:frame", "after"}));
}

class Changer : public Behaviour {
public:
    std::function<void()> change;
    void OnFrame() override {
        if (change) std::exchange(change, nullptr)();
    }
};

// A component earlier in the list changes a later one during the frame step: the later one's turn follows
// the change at once, in the same step.
TEST(Engine, FrameStepSeesStateChangedEarlierInTheSameStep) {
    struct Case {
        const char* what;
        void (*before)(FrameOnly&);  // between frames, after the first
        void (*during)(FrameOnly&);  // from the earlier component's OnFrame
        bool runs;
    };
    const Case cases[] = {
        {"disabled", nullptr, [](FrameOnly& f) { f.SetEnabled(false); }, false},
        {"hidden", nullptr, [](FrameOnly& f) { f.gameObject().Hide(); }, false},
        {"parent hidden", nullptr, [](FrameOnly& f) { f.transform().parent()->gameObject().Hide(); }, false},
        {"enabled again", [](FrameOnly& f) { f.SetEnabled(false); }, [](FrameOnly& f) { f.SetEnabled(true); },
         true},
        {"shown again", [](FrameOnly& f) { f.gameObject().Hide(); },
         [](FrameOnly& f) { f.gameObject().Show(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceScope scope;
        test::TestWorld world;
        auto& changer = world.Add<Changer>("Changer");
        auto& parent = world.Create("Parent");
        auto& later = world.Create("Later", &parent.transform()).AddComponent<FrameOnly>();
        later.id = "later";
        world.Step();
        if (c.before) c.before(later);
        world.Step();
        scope.trace.clear();
        changer.change = [&] { c.during(later); };
        world.Step();
        EXPECT_EQ(scope.trace, c.runs ? std::vector<std::string>{"later:frame"} : std::vector<std::string>{});
    }
    // Enabled for the first time by an earlier component: it starts, and first runs, in the next frame.
    TraceScope scope;
    test::TestWorld world;
    auto& changer = world.Add<Changer>("Changer");
    auto& fresh = world.Create("Fresh").AddComponent<FrameOnly>();
    fresh.id = "fresh";
    fresh.SetEnabled(false);
    world.Step();
    changer.change = [&] { fresh.SetEnabled(true); };
    world.Step();
    EXPECT_TRUE(scope.trace.empty());
    world.Step();
    EXPECT_EQ(scope.trace, std::vector<std::string>{"fresh:frame"});
}

class Looper : public Behaviour {
public:
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
};

TEST(Engine, HidingOrDestroyingManyRoutineOwnersStopsExactlyTheirRoutines) {
    test::TestWorld world;
    std::vector<Looper*> owners;
    for (int i = 0; i < 50; ++i) {
        auto& w = world.Add<Looper>("W");
        w.StartRoutine(w.Forever());
        w.StartRoutine(w.Forever());
        owners.push_back(&w);
    }
    world.Step();
    owners[3]->gameObject().Hide();
    world.scene().DestroyNow(&owners[7]->gameObject());
    owners[9]->StopAllRoutines();
    world.Step(2);
    for (int i = 0; i < 50; ++i) {
        if (i == 7) continue;
        EXPECT_EQ(owners[static_cast<std::size_t>(i)]->runningRoutines(), (i == 3 || i == 9) ? 0 : 2) << i;
    }
    owners[3]->gameObject().Show();
    owners[3]->StartRoutine(owners[3]->Forever());
    world.Step();
    EXPECT_EQ(owners[3]->runningRoutines(), 1);
}

// A scene unload hides each root's subtree first (OnDisable top down), then destroys it (OnDestroy top down),
// root by root; components that never had OnEnable or OnCreate hear nothing of it. Quiet components beside
// the tracers take no part.
TEST(Engine, SceneUnloadDisablesThenDestroysEachRootInTreeOrder) {
    TraceScope t;
    test::TestWorld world;
    auto trace = [&](GameObject& g, const std::string& id) -> Tracer& {
        g.AddComponent<Quiet>();
        auto& tr = g.AddComponent<Tracer>();
        tr.id = id;
        return tr;
    };
    GameObject& r1 = world.Create("R1");
    trace(r1, "r1");
    GameObject& c1 = world.Create("C1", &r1.transform());
    trace(c1, "c1");
    trace(world.Create("G", &c1.transform()), "g");
    GameObject& c2 = world.Create("C2", &r1.transform());
    trace(c2, "c2").SetEnabled(false);  // created, never enabled again
    GameObject& hidden = world.Create("Hidden", &r1.transform());
    hidden.Hide();
    trace(hidden, "hidden");  // never shown: never created
    trace(world.Create("R2"), "r2");
    world.Step();
    t.trace.clear();
    world.engine().ActivateScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(t.trace,
              (std::vector<std::string>{"r1:disable", "c1:disable", "g:disable", "r1:destroy", "c1:destroy",
                                        "g:destroy", "c2:destroy", "r2:disable", "r2:destroy"}));
}

// What a component's destructor sees of its scene going: every other object already reads as gone.
class Watcher : public Behaviour {
public:
    Link<GameObject> other;
    int* absentAtDestruction = nullptr;
    ~Watcher() override {
        if (absentAtDestruction && !other) ++*absentAtDestruction;
    }
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
    void Tick() { ++ticks; }
    int ticks = 0;
};

// Scenes whose components have no OnDisable or OnDestroy of their own go in one walk; a survivor with those
// hooks still hears them when the scene it moved into goes.
TEST(Engine, SceneUnloadWithoutTeardownHooksLeavesEverythingGoneBeforeFreeing) {
    TraceScope t;
    test::TestWorld world;
    int absent = 0;
    std::vector<Link<GameObject>> links;
    GameObject* last = nullptr;
    for (int i = 0; i < 6; ++i) {
        GameObject& g = world.Create("W" + std::to_string(i), last ? &last->transform() : nullptr);
        auto& w = g.AddComponent<Watcher>();
        w.absentAtDestruction = &absent;
        w.other = i % 2 ? last : &world.Create("Later" + std::to_string(i));  // made before and after it
        w.StartRoutine(w.Forever());
        w.InvokeRepeating(&Watcher::Tick, 0, 0.01);
        links.emplace_back(&g);
        last = &g;
    }
    world.scene().DestroyNow(&world.Create("GoneEarlier"));  // still waiting to be freed
    GameObject& keep = world.Create("Keep");
    keep.AddComponent<Tracer>().id = "keep";
    keep.KeepOnSceneLoad();
    world.Step(2);
    t.trace.clear();
    world.engine().ActivateScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(absent, 6);
    for (auto& l : links) EXPECT_FALSE(l);
    EXPECT_TRUE(t.trace.empty());
    world.Step(3);  // no routine or delayed call of the freed components runs
    keep.transform().SetParent(&world.Create("Holder").transform());  // no longer kept: goes with this scene
    t.trace.clear();
    world.engine().ActivateScene(std::make_unique<Scene>("Third"));
    EXPECT_EQ(t.trace, (std::vector<std::string>{"keep:disable", "keep:destroy"}));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

struct RunCounter : EngineSystem {
    int value = 0;
    static inline int alive = 0;
    RunCounter() { ++alive; }
    ~RunCounter() override { --alive; }
};
class CountsAtDestroy : public Behaviour {
public:
    int* seen = nullptr;
    void OnDestroy() override { *seen = Engine::Get().OwnedSystem<RunCounter>().value; }
};

// State owned by the engine lasts exactly as long as its run: one instance from the first ask, reachable
// from the scene's last hooks, gone with the engine, and fresh for the next engine.
TEST(Engine, OwnedSystemIsOnePerEngineAndOutlivesTheScene) {
    int seen = -1;
    {
        test::TestWorld world;
        RunCounter& counter = world.engine().OwnedSystem<RunCounter>();
        EXPECT_EQ(&world.engine().OwnedSystem<RunCounter>(), &counter);
        EXPECT_EQ(world.engine().GetSystem<RunCounter>(), &counter);
        counter.value = 7;
        world.Add<CountsAtDestroy>("Last").seen = &seen;
        EXPECT_EQ(RunCounter::alive, 1);
    }
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(RunCounter::alive, 0);
    test::TestWorld next;
    EXPECT_EQ(next.engine().OwnedSystem<RunCounter>().value, 0);
}

}  // namespace
}  // namespace gw
