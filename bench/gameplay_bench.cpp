// One headless frame of the gameplay scene skeleton: the controller, the vehicles on their wheels, the follow
// camera, the HUD and the sky, with physics and input running (target: under 170 µs per frame). Nobody
// drives and no level is started. BM_HeadlessGameplayFrame has every system the runner makes (the
// renderer without a window, sound, ads, the store) but not the runner's loop or a finger on the screen;
// bench/runner_bench measures that path in the game binary.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "gameplay_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/player_state.h"
#include "platform/storage/player_state_system.h"
#include "platform/ui/event_system.h"

namespace {

void BM_GameplaySkeletonFrame(benchmark::State& state) {
    gw::bench::GameplayScene run(state);
    if (!run.loaded()) return;
    gw::Engine& engine = run.engine;
    // Let the vehicles settle on their suspension before measuring.
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["objects"] = engine.scene().objectCount();
    state.counters["behaviours"] = static_cast<double>(engine.scene().behaviours().size());
}
BENCHMARK(BM_GameplaySkeletonFrame)->Unit(benchmark::kMicrosecond);

// Unloading the running gameplay scene: its components' OnDisable and OnDestroy hooks, physics and memory.
void BM_GameplaySceneTeardown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<gw::bench::GameplayScene> run;
        run.emplace(state);
        if (!run->loaded()) return;
        for (int i = 0; i < 2; ++i) run->engine.Frame(1.0 / 60.0);
        state.ResumeTiming();
        run->engine.ActivateScene(std::make_unique<gw::Scene>("Empty"));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameplaySceneTeardown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

namespace {

// The runner's own set-up, headless: every registered system (input, UI events, physics, scenes, ads, the
// renderer without a window) and the player state store on a fresh data folder.
struct HeadlessRun {
    std::filesystem::path data;
    std::unique_ptr<gw::Engine> engine;
    std::unique_ptr<gw::PlayerStateSystem> store;
    std::vector<std::unique_ptr<gw::EngineSystem>> systems;

    explicit HeadlessRun(const std::string& scene) {
        gw::log::SetConsole(false);
        data = std::filesystem::temp_directory_path() / ("gw-bench-run-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        engine = std::make_unique<gw::Engine>();
        gw::PlayerState::OpenShared(data);
        store = std::make_unique<gw::PlayerStateSystem>();
        engine->AddSystem(store.get());
        gw::RunConfig config;
        config.headless = true;
        config.assets = gw::bench::kAssets;
        config.dataFolder = data;
        config.startScene = scene;
        gw::RunConfig::SetCurrent(config);
        systems = gw::SystemRegistry::CreateAll(config);
        for (auto& s : systems) engine->AddSystem(s.get());
    }
    ~HeadlessRun() {
        engine->Shutdown();
        engine.reset();
        systems.clear();
        store.reset();
        gw::PlayerState::SetShared(nullptr);
        std::filesystem::remove_all(data);
    }
    void Frame() { engine->Frame(1.0 / 60.0); }
};

// One headless frame of the Gameplay scene with the runner's systems, standing at the level-start panel.
void BM_HeadlessGameplayFrame(benchmark::State& state) {
    HeadlessRun run("Gameplay");
    for (int i = 0; i < 180; ++i) run.Frame();
    if (run.engine->scene().name() != "Gameplay") {
        state.SkipWithError("Gameplay scene did not load");
        return;
    }
    for (auto _ : state) run.Frame();
    state.counters["objects"] = run.engine->scene().objectCount();
}
BENCHMARK(BM_HeadlessGameplayFrame)->Unit(benchmark::kMicrosecond);

// From nothing to the first frame of the main menu, headless (systems, fonts, the scene).
void BM_ColdStartToMainMenu(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<HeadlessRun> run;
        run.emplace("MainMenu");
        int frames = 0;
        while (run->engine->scene().name() != "MainMenu" && frames++ < 10) run->Frame();
        run->Frame();
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace
