// One headless frame of the gameplay scene skeleton: the controller, the vehicles on their wheels, the follow
// camera, the HUD and the sky, with physics and input running (target: under 170 µs per frame).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/player_state.h"
#include "platform/ui/event_system.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

void BM_GameplaySkeletonFrame(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::PlayerState::SetShared(nullptr);
    gw::Engine engine;
    gw::InputSystem input;
    engine.AddSystem(&input);
    gw::PhysicsWorld physics{engine};
    gw::EventSystem events;
    engine.AddSystem(&events);
    auto scene = gw::scene_files::LoadScene(kAssets, "Gameplay");
    if (!scene) {
        state.SkipWithError("Gameplay scene refused");
        return;
    }
    engine.ActivateScene(std::move(scene));
    // Let the vehicles settle on their suspension before measuring.
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["objects"] = engine.scene().objectCount();
    state.counters["behaviours"] = static_cast<double>(engine.scene().behaviours().size());
    engine.RemoveSystem(&events);
    engine.RemoveSystem(&input);
}
BENCHMARK(BM_GameplaySkeletonFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
