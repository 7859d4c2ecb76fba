// Dug ground: one step of digging under the bucket on a 10 m × 10 m dig area of 0.25 m cells (the soil
// taken, the pit walls settling, the drawn mesh rebuilt for it), and the same with the physics world
// stepping a resting body on it. Targets: a mesh update under 0.5 ms.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/height_field.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/height_field_renderer.h"

namespace {

struct Site {
    bool quiet = (gw::log::SetConsole(false), true);
    gw::Engine engine;
    gw::PhysicsWorld physics{engine};
    gw::GameObject& ground = engine.scene().CreateObject("DigArea");
    gw::HeightField& field = ground.AddComponent<gw::HeightField>();
    gw::HeightFieldRenderer& drawn = ground.AddComponent<gw::HeightFieldRenderer>();
    Site() {
        field.columns = field.rows = 41;
        field.Reset();
        ground.AddComponent<gw::HeightFieldCollider>();
        Step();
    }
    void Step() { engine.Frame(gw::Engine::kFixedDeltaTime); }
    // One physics step's share of a 0.6 m³ bucket (the fill takes 143 steps), moving with the teeth; after
    // four loads the level starts again on flat ground.
    void DigStep(int step) {
        if (step % (4 * 143) == 0) field.Reset();
        const float x = 4.0f + 0.01f * static_cast<float>(step % 143);
        field.Dig(x, 5.0f, 0.5f, 0.6 / 143.0, -1.5f);
        field.Settle(50);
    }
};

void BM_GroundMeshUpdate(benchmark::State& state) {
    Site site;
    int step = 0;
    for (auto _ : state) {
        site.DigStep(step++);
        site.drawn.Rebuild(site.field);
        benchmark::DoNotOptimize(site.drawn.Mesh());
    }
    state.counters["vertices"] = static_cast<double>(site.drawn.Mesh()->vertices.size());
}
BENCHMARK(BM_GroundMeshUpdate)->Unit(benchmark::kMicrosecond);

void BM_GroundDigPhysicsStep(benchmark::State& state) {
    Site site;
    gw::GameObject& crate = site.engine.scene().CreateObject("Crate");
    crate.transform().SetPosition({8, 0.5f, 8});  // on the ground beside the pit
    crate.AddComponent<gw::BoxCollider>().size = {1, 1, 1};
    crate.AddComponent<gw::Rigidbody>().mass = 100;
    for (int i = 0; i < 50; ++i) site.Step();
    int step = 0;
    for (auto _ : state) {
        site.DigStep(step++);
        site.Step();
    }
}
BENCHMARK(BM_GroundDigPhysicsStep)->Unit(benchmark::kMicrosecond);

// The same step with the ground left alone, and the dig alone, to tell the two costs apart.
void BM_GroundStillPhysicsStep(benchmark::State& state) {
    Site site;
    gw::GameObject& crate = site.engine.scene().CreateObject("Crate");
    crate.transform().SetPosition({8, 0.5f, 8});
    crate.AddComponent<gw::BoxCollider>().size = {1, 1, 1};
    crate.AddComponent<gw::Rigidbody>().mass = 100;
    for (int i = 0; i < 500; ++i) site.Step();
    for (auto _ : state) site.Step();
    state.counters["speed"] = crate.GetComponent<gw::Rigidbody>()->velocity().length();
}
BENCHMARK(BM_GroundStillPhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_GroundDigOnly(benchmark::State& state) {
    Site site;
    int step = 0;
    for (auto _ : state) site.DigStep(step++);
}
BENCHMARK(BM_GroundDigOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
