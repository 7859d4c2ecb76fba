// Per-object costs across scene sizes (100 to 100,000): plain behaviours, behaviours with routines, the bare
// loop floor,
// transforms rotated and read back, UI objects under a pointer, static colliders with rays, scene load and
// teardown. bench/peer/ runs the same workloads on another engine; compare the "per_object" counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace {

using namespace gw;

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {100, 1000, 10000, 100000}) b->Arg(n);
}

void PerObject(benchmark::State& state, double objects) {
    state.counters["per_object"] = benchmark::Counter(
        objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- behaviours with routines, and the floor ----

class Idle : public Behaviour {
public:
    void OnFrame() override {}
};

class Ticker : public Behaviour {
public:
    Routine Loop() {
        for (;;) co_await NextFrame();
    }
    Routine Sleepy() {
        for (;;) co_await Wait(0.5);
    }
};

// N behaviours with an empty per-frame hook and nothing else: one frame. The peer's side is N nodes with an
// empty per-frame script hook.
void BM_PlainBehaviours(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i) engine.scene().CreateObject("Idle").AddComponent<Idle>();
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    PerObject(state, n);
}
BENCHMARK(BM_PlainBehaviours)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// N behaviours with an empty per-frame hook, one in ten also running a routine (half every frame, half
// every half second): one frame. The peer's side waits on one tree-wide signal for the every-frame half,
// which its engine wakes at a cost that grows with the number of waiters: report it apart from the plain
// workload above.
void BM_BehavioursWithRoutines(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i) engine.scene().CreateObject("Idle").AddComponent<Idle>();
    for (int i = 0; i < n / 10; ++i) {
        auto& t = engine.scene().CreateObject("Ticker").AddComponent<Ticker>();
        t.StartRoutine(i % 2 ? t.Loop() : t.Sleepy());
    }
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    PerObject(state, n);
}
BENCHMARK(BM_BehavioursWithRoutines)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

struct Node {
    virtual ~Node() = default;
    virtual void Tick() = 0;
};
// As big as a behaviour, so the loop walks as much memory as the engine's does.
template <int Kind>
struct Leaf final : Node {
    void Tick() override { ++ticks; }
    int ticks = 0;
    unsigned char rest[sizeof(Behaviour) - sizeof(void*) - sizeof(int)] = {};
};
static_assert(sizeof(Leaf<0>) == sizeof(Behaviour));

// The floor: one virtual call per heap-allocated object, visited in shuffled order. A second leaf type that
// the run could pick keeps the compiler from seeing a single target and calling it directly.
void BM_BareLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<Node>> owned;
    const bool other = state.range(0) < 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (other) {
            owned.push_back(std::make_unique<Leaf<1>>());
        } else {
            owned.push_back(std::make_unique<Leaf<0>>());
        }
    }
    std::vector<Node*> order;
    for (auto& p : owned) order.push_back(p.get());
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (auto _ : state) {
        for (Node* p : order) p->Tick();
        benchmark::ClobberMemory();
    }
    PerObject(state, static_cast<double>(n));
}
BENCHMARK(BM_BareLoop)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// ---- transforms ----

// N leaves under 10 parents under one root: each leaf turns a degree about y and its world position and
// rotation are read back.
void BM_TransformsRotateRead(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    Scene& scene = engine.scene();
    GameObject& root = scene.CreateObject("Root");
    root.transform().SetPosition({1, 2, 3});
    std::vector<Transform*> parents, leaves;
    for (int p = 0; p < 10; ++p) {
        GameObject& g = scene.CreateObject("Parent", &root.transform());
        g.transform().SetLocalPosition({static_cast<float>(p), 0, 0});
        g.transform().SetLocalEulerAngles({0, 10.0f * static_cast<float>(p), 0});
        parents.push_back(&g.transform());
    }
    for (int i = 0; i < n; ++i) {
        GameObject& g = scene.CreateObject("Leaf", parents[static_cast<std::size_t>(i % 10)]);
        g.transform().SetLocalPosition({0, 0, static_cast<float>(i % 100)});
        leaves.push_back(&g.transform());
    }
    const Quat step = Quat::AngleAxis(1, Vec3::Up());
    for (auto _ : state) {
        float sum = 0;
        for (Transform* t : leaves) {
            t->SetLocalRotation(t->localRotation() * step);
            Vec3 p = t->position();
            Quat q = t->rotation();
            sum += p.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerObject(state, n);
}
BENCHMARK(BM_TransformsRotateRead)->Apply(Sizes)->Arg(450)->Unit(benchmark::kMicrosecond);

// ---- UI ----

// A canvas of N images in groups of 10, with the event system answering a pointer that moves every frame.
void BM_UiObjectsFrame(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    EventSystem events;
    engine.AddSystem(&events);
    Scene& scene = engine.scene();
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = {1280, 720};
    Transform* group = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0) {
            GameObject& g = scene.CreateObject("Group", &canvas.transform());
            g.AddComponent<RectTransform>().sizeDelta = {400, 300};
            group = &g.transform();
        }
        GameObject& item = scene.CreateObject("Item", group);
        auto& rt = item.AddComponent<RectTransform>();
        rt.anchoredPosition = {static_cast<float>(i % 10) * 30.0f - 150.0f, 0};
        rt.sizeDelta = {25, 25};
        item.AddComponent<Image>();
    }
    engine.Frame(1.0 / 60.0);
    int frame = 0;
    for (auto _ : state) {
        Vec2 at{100.0f + static_cast<float>(frame % 50), 300};
        ++frame;
        benchmark::DoNotOptimize(events.RaycastAll(at));
        engine.Frame(1.0 / 60.0);
    }
    PerObject(state, n);
    engine.RemoveSystem(&events);
}
BENCHMARK(BM_UiObjectsFrame)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// ---- physics ----

class RayProbe : public Behaviour {
public:
    int hits = 0;
    void OnPhysicsStep() override {
        for (int i = 0; i < 10; ++i) {
            RaycastHit hit;
            Vec3 from{-45.0f + 10.0f * static_cast<float>(i), 20, 3};
            if (Physics::Raycast(from, {0.1f, -1, 0.2f}, 50, hit)) ++hits;
        }
    }
};

// N static boxes on a grid and a probe casting 10 rays every step: one physics step.
void BM_StaticCollidersRays(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    PhysicsWorld physics(engine);
    Scene& scene = engine.scene();
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        GameObject& box = scene.CreateObject("Crate");
        box.transform().SetPosition(
            {3.0f * static_cast<float>(i % side) - 100.0f, 1, 3.0f * static_cast<float>(i / side) - 100.0f});
        box.AddComponent<BoxCollider>().size = {2, 2, 2};
    }
    scene.CreateObject("Probe").AddComponent<RayProbe>();
    // A few steps first: the broadphase settles still objects into its static tree.
    for (int i = 0; i < 5; ++i) engine.Frame(Engine::kFixedDeltaTime);
    for (auto _ : state) engine.Frame(Engine::kFixedDeltaTime);
    PerObject(state, n);
}
BENCHMARK(BM_StaticCollidersRays)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// ---- scene load and teardown ----

// A scene file of N objects: groups of 10 rects with an image, under one canvas (written tersely, so that
// 100,000 objects stay within the loader's file size limit).
std::filesystem::path WriteScene(int n) {
    auto dir = std::filesystem::temp_directory_path() /
               ("gw-sweep-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream out(dir / "scenes" / "Sweep.json");
    out << R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[)";
    for (int g = 0; g * 10 < n; ++g) {
        out << (g ? "," : "") << R"({"name":"Group)" << g << R"(","children":[)";
        for (int i = 0; i < 10 && g * 10 + i < n; ++i)
            out << (i ? "," : "") << R"({"name":"I)" << i
                << R"(","components":[{"type":"RectTransform","fields":{"sizeDelta":[20,20]}},{"type":"Image"}]})";
        out << "]}";
    }
    out << "]}]}";
    return dir;
}

// The written sweep scene, parsed; none (and the benchmark skipped) when it cannot be read.
std::shared_ptr<const ParsedScene> ParseSweep(benchmark::State& state, const std::filesystem::path& dir) {
    try {
        return scene_files::ParseScene(dir, "Sweep");
    } catch (const SceneFileError& e) {
        state.SkipWithError(e.what());
        std::filesystem::remove_all(dir);
        return nullptr;
    }
}

// Every object of a parsed scene created in one go.
std::unique_ptr<Scene> BuildAll(const std::shared_ptr<const ParsedScene>& parsed) {
    SceneBuild build(parsed);
    while (!build.Step(1 << 30)) {
    }
    return build.Take();
}

// Building and showing a parsed scene of N objects (the file is read once, outside the timing).
void BM_SceneLoad(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    auto dir = WriteScene(n);
    std::shared_ptr<const ParsedScene> parsed = ParseSweep(state, dir);
    if (!parsed) return;
    Engine engine;
    for (auto _ : state) {
        engine.ActivateScene(BuildAll(parsed));
        state.PauseTiming();
        engine.ActivateScene(std::make_unique<Scene>("Empty"));
        state.ResumeTiming();
    }
    PerObject(state, n);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneLoad)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Replacing a shown scene of N objects: every hook of the old one runs and its memory is released.
void BM_SceneTeardown(benchmark::State& state) {
    log::SetConsole(false);
    const int n = static_cast<int>(state.range(0));
    auto dir = WriteScene(n);
    std::shared_ptr<const ParsedScene> parsed = ParseSweep(state, dir);
    if (!parsed) return;
    Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine.ActivateScene(BuildAll(parsed));
        state.ResumeTiming();
        engine.ActivateScene(std::make_unique<Scene>("Empty"));
    }
    PerObject(state, n);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneTeardown)->Apply(Sizes)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
