// One frame of 1,000 behaviours with empty per-frame hooks plus 100 running routines.
#include <benchmark/benchmark.h>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

// Empty hook, so the cost measured for these objects is the engine's own dispatch rather than work
// done in the hook.
class Idle : public gw::Behaviour {
public:
    void OnFrame() override {}
};

// Both routines loop forever: Loop resumes on every frame, while Sleepy spends its time in a timed
// wait.
class Ticker : public gw::Behaviour {
public:
    gw::Routine Loop() {
        for (;;) co_await gw::NextFrame();
    }
    gw::Routine Sleepy() {
        for (;;) co_await gw::Wait(0.5);
    }
};

void BM_Frame1000Behaviours100Routines(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    for (int i = 0; i < 1000; ++i) engine.scene().CreateObject("Idle").AddComponent<Idle>();
    for (int i = 0; i < 100; ++i) {
        auto& t = engine.scene().CreateObject("Ticker").AddComponent<Ticker>();
        // Odd i starts Loop and even i starts Sleepy, 50 of each.
        t.StartRoutine(i % 2 ? t.Loop() : t.Sleepy());
    }
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_Frame1000Behaviours100Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
