// The backhoe at work in the gameplay scene: held on its site place with its supports out, the bucket
// inside the dig volume filling, its probe over the diggable ground, both sticks held by fingers and the
// arm rocking. Each iteration is one 0.02 s frame, so exactly one physics step with everything else of
// that frame (target: median under 200 µs); and the same with the ground under the bucket being dug every
// step.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "gameplay/excavator_bucket.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/ui_controller.h"
#include "gameplay_scene.h"
#include "platform/core/engine.h"
#include "platform/core/height_field.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

gw::Vec2 Centre(gw::GameObject& o) {
    gw::Rect r = gw::ScreenRectOf(o);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// dig: the bucket keeps filling every step (as if it went in again after each load), so the bank's ground
// under it goes down every step and its walls slide; the bank is made fresh after four loads.
void ExcavatorAtWork(benchmark::State& state, bool dig) {
    gw::bench::GameplayScene run(state, 3);
    if (!run.loaded()) return;
    gw::Engine& engine = run.engine;
    gw::InputSystem& input = run.input;
    engine.Frame(0.02);
    gw::Scene& s = engine.scene();
    gw::GamePlayController* g = gw::GamePlayController::Registered();
    gw::GameObject* start = s.FindPath("Canvas/LevelStartPanel/StartButton");
    gw::GameObject* site = s.FindPath("Levels/Level3/BackhoeOnSite");
    gw::GameObject* left = s.FindPath("Canvas/ExcavatorControls/BoomSwingStick");
    gw::GameObject* right = s.FindPath("Canvas/ExcavatorControls/ArmBucketStick");
    gw::GameObject* boom = s.FindPath("Vehicles/Backhoe/Upper/Boom");
    gw::GameObject* arm = s.FindPath("Vehicles/Backhoe/Upper/Boom/Arm");
    if (!g || !start || !site || !left || !right || !boom || !arm) {
        state.SkipWithError("scene objects missing");
        return;
    }
    start->GetComponent<gw::Button>()->Press();
    gw::VehicleController& backhoe = *g->vehicle[1];
    backhoe.transform().SetPosition(site->transform().position());
    backhoe.transform().SetRotation(site->transform().rotation());
    backhoe.body()->SetKinematic(true);
    g->activeCarIndex = 1;
    g->VehicleFunctionMode();
    g->ui->gameControls[0]->Hide();
    g->ui->gameControls[1]->Show();
    // Bucket down in the pit.
    boom->transform().SetLocalEulerAngles({18, 0, 0});
    arm->transform().SetLocalEulerAngles({55, 0, 0});
    for (int i = 0; i < 60; ++i) engine.Frame(0.02);
    gw::Vec2 l = Centre(*left), r = Centre(*right);
    input.Push(gw::InputEvent::PointerDown(0, l));
    input.Push(gw::InputEvent::PointerDown(1, r));
    engine.Frame(0.02);
    gw::ExcavatorBucket* bucket = s.FindPath("Vehicles/Backhoe/Upper/Boom/Arm/Bucket")
                                      ? s.FindPath("Vehicles/Backhoe/Upper/Boom/Arm/Bucket")->GetComponent<gw::ExcavatorBucket>()
                                      : nullptr;
    gw::GameObject* bank = s.FindPath("ConstructionSite/PitArea/Ground");
    gw::HeightField* field = bank ? bank->GetComponent<gw::HeightField>() : nullptr;
    if (dig && (!bucket || !field)) {
        state.SkipWithError("no bucket or dig ground");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        if (dig) {
            bucket->startProcess = true;
            if (step % (4 * 143) == 0) field->Reset();
        }
        // Small strokes both ways, so the joints move every step without leaving the pit.
        float a = (step++ / 25) % 2 ? 0.2f : -0.2f;
        input.Push(gw::InputEvent::PointerMove(0, l + gw::Vec2{a, 0} * 100.0f));
        input.Push(gw::InputEvent::PointerMove(1, r + gw::Vec2{a, -a} * 100.0f));
        engine.Frame(0.02);
    }
    state.counters["objects"] = s.objectCount();
    state.counters["armX"] = arm->transform().localEulerAngles().x;  // rocked by the finger, not still
    if (field) state.counters["dugM3"] = -field->VolumeAdded();
}

void BM_ExcavatorWorkingPhysicsStep(benchmark::State& state) {
    ExcavatorAtWork(state, false);
}
BENCHMARK(BM_ExcavatorWorkingPhysicsStep)->Unit(benchmark::kMicrosecond);

// Target: at most twice the step above.
void BM_ExcavatorDiggingPhysicsStep(benchmark::State& state) {
    ExcavatorAtWork(state, true);
}
BENCHMARK(BM_ExcavatorDiggingPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
