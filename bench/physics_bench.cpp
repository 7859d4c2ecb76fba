// One physics step of a busy level: 100 static boxes, 5 vehicles driving circles, 30 trigger volumes and
// 10 ray casts per step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

using namespace gw;

// Builds one crowded level and times it in two ways: whole frames with cars, triggers and ray
// casts running, and a single ray cast repeated on a level that has stopped advancing. BuildLevel
// is shared, so the benchmarks see the same scene; each creates the engine first, then the physics
// world on it, then the level. The caster runs inside the physics step, so its casts are part of
// the frame figure.
class Caster : public Behaviour {
public:
    int hits = 0;
    void OnPhysicsStep() override {
        for (int i = 0; i < 10; ++i) {
            RaycastHit hit;
            // Start points run from x = -45 to 45 in steps of 10. From y = 20 the ray falls one
            // unit per unit of slope, so it meets the ground plane after about 20.5 units, well
            // inside the limit of 50.
            Vec3 from{-45.0f + 10.0f * static_cast<float>(i), 20, 0};
            if (Physics::Raycast(from, {0.1f, -1, 0.2f}, 50, hit)) ++hits;
        }
    }
};

void BuildLevel(Engine& engine) {
    Scene& scene = engine.scene();
    GameObject& ground = scene.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    // One unit thick and centred at y = -0.5, so the top face lies at y = 0 and the other heights
    // here count from it.
    ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    for (int i = 0; i < 100; ++i) {
        GameObject& box = scene.CreateObject("Crate");
        // A 10 by 10 grid, 18 apart: i % 10 picks the column and i / 10 the row. For i = 37 that
        // is x = 36, z = -36. At y = 1 a box of height 2 rests on the ground.
        box.transform().SetPosition(
            {-90.0f + 18.0f * static_cast<float>(i % 10), 1, -90.0f + 18.0f * static_cast<float>(i / 10)});
        box.AddComponent<BoxCollider>().size = {2, 2, 2};
    }
    for (int i = 0; i < 30; ++i) {
        GameObject& zone = scene.CreateObject("Bay");
        // Neighbours are 2 apart in x while z cycles through -12, -6, 0, 6 and 12, which spreads
        // the zones across the area where the cars start.
        zone.transform().SetPosition(
            {-30.0f + 2.0f * static_cast<float>(i), 1, static_cast<float>(i % 5) * 6.0f - 12.0f});
        auto& c = zone.AddComponent<BoxCollider>();
        c.size = {3, 2, 5};
        c.isTrigger = true;
    }
    for (int i = 0; i < 5; ++i) {
        GameObject& car = scene.CreateObject("Car");
        car.transform().SetPosition({-20.0f + 10.0f * static_cast<float>(i), 0.6f, 0});
        car.AddComponent<Rigidbody>().mass = 1200;
        auto& body = car.AddComponent<BoxCollider>();
        body.size = {1.8f, 0.7f, 4.2f};
        body.center = {0, 0.75f, 0};
        GameObject& nose = scene.CreateObject("Nose", &car.transform());
        // The box reaches from z = 2.0 to 2.4 and the body ends at 2.1, so the trigger sticks out
        // 0.3 in front of the car.
        nose.transform().SetLocalPosition({0, 0.8f, 2.2f});
        nose.SetTag("VehicleFront");
        auto& noseBox = nose.AddComponent<BoxCollider>();
        noseBox.size = {1.6f, 0.5f, 0.4f};
        noseBox.isTrigger = true;
        auto& v = car.AddComponent<VehicleController>();
        v.StartEngine();
        v.SetInputs(0.6f, 0, 0.5f);
    }
    scene.CreateObject("Probe").AddComponent<Caster>();
}

void BM_PhysicsStepBusyLevel(benchmark::State& state) {
    log::SetConsole(false);
    Engine engine;
    // Declared after the engine it is built on, so it is destroyed before it.
    PhysicsWorld physics(engine);
    BuildLevel(engine);
    // Settle and get the cars moving before measuring.
    for (int i = 0; i < 100; ++i) engine.Frame(Engine::kFixedDeltaTime);
    // A frame as long as the fixed step keeps the timing to one step per iteration.
    for (auto _ : state) engine.Frame(Engine::kFixedDeltaTime);
    state.counters["colliders"] = physics.colliderCount();
    state.counters["bodies"] = physics.bodyCount();
}
BENCHMARK(BM_PhysicsStepBusyLevel)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    log::SetConsole(false);
    Engine engine;
    PhysicsWorld physics(engine);
    BuildLevel(engine);
    // One frame runs after building; no further frame follows, so each iteration casts the same
    // ray into an unchanged level.
    engine.Frame(Engine::kFixedDeltaTime);
    RaycastHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast({0, 20, 0}, {0.1f, -1, 0.2f}, 50, hit));
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

// The same cast as the world's own per-step callers make it, without taking over scene moves first.
void BM_RaycastWithoutSync(benchmark::State& state) {
    log::SetConsole(false);
    Engine engine;
    PhysicsWorld physics(engine);
    BuildLevel(engine);
    engine.Frame(Engine::kFixedDeltaTime);
    RaycastHit hit;
    PhysicsWorld::CastFilter f;
    // Everything else matches BM_Raycast, so the gap between the two figures shows what the check
    // for scene moves costs when nothing has moved.
    f.syncFirst = false;
    for (auto _ : state) benchmark::DoNotOptimize(physics.Raycast({0, 20, 0}, {0.1f, -1, 0.2f}, 50, hit, f));
}
BENCHMARK(BM_RaycastWithoutSync)->Unit(benchmark::kMicrosecond);

}  // namespace
