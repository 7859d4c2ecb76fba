// One headless frame of the gameplay scene with a mission running (target: under 170 µs per frame): the
// level's script step, its traffic lights and their routines, the guidance arrow and the minimap, a parking
// bay filling, and the pop-up routines started by it. Only input, physics and UI events run as systems: the
// renderer, sound, ads and the store are left out, and the pedal is pressed by calling it, so no finger
// goes through the input system and the UI. bench/runner_bench measures the frame a player's run has.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "equipment/vehicle_equipments.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/parking_point.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "gameplay_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/player_state.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/driving_controls.h"

namespace {

void BM_GameplayMissionFrame(benchmark::State& state) {
    gw::bench::GameplayScene run(state, static_cast<int>(state.range(0)));
    if (!run.loaded()) return;
    gw::Engine& engine = run.engine;
    engine.Frame(1.0 / 60.0);
    gw::GamePlayController& g = *gw::GamePlayController::Registered();
    g.ui->StartGame();
    for (int i = 0; i < 150; ++i) engine.Frame(1.0 / 60.0);
    g.ui->OkButton();
    // Drive on, and keep the first bay of the level busy while measuring.
    if (auto* pedal = engine.scene().FindPath("Canvas/DrivingControls/Throttle")) {
        if (auto* p = pedal->GetComponent<gw::DrivingPedal>()) p->Press();
    }
    gw::PracticeLevelScript& m = g.currentMission();
    if (m.parkingPoint.count() > 0 && m.parkingPoint[0]) {
        m.parkingObj[0]->Show();
        gw::Collider& nose = *g.EquipmentsOf(g.activeCarIndex).vehicleCollider[0];
        m.parkingPoint[0]->OnTriggerEnter(nose);
    }
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["objects"] = engine.scene().objectCount();
    state.counters["behaviours"] = static_cast<double>(engine.scene().behaviours().size());
}
BENCHMARK(BM_GameplayMissionFrame)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
