#include "gameplay/gameplay_rumble.h"

#include <algorithm>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shell/settings_screen.h"

namespace gw {

namespace {

struct CueShape {
    const char* name;
    float strength;
    int milliseconds;
};

CueShape Shape(RumbleCue cue) {
    switch (cue) {
        case RumbleCue::Collision:
            return {"collision", 1.0f, 160};
        case RumbleCue::BucketFull:
            return {"bucket_full", 0.5f, 120};
        case RumbleCue::PipeHooked:
            return {"pipe_hooked", 0.6f, 120};
        case RumbleCue::PipeLaid:
            return {"pipe_laid", 0.7f, 220};
        case RumbleCue::LevelComplete:
            return {"level_complete", 0.8f, 450};
    }
    return {"", 0, 0};
}

// A knock this hard or harder rumbles at full strength; a light one at a third.
constexpr float kHardKnock = 8;  // m/s
// One scrape along a wall touches it again and again: one rumble per that many seconds at most.
constexpr double kKnockGap = 0.4;

// Watches the driven vehicle's knocks (the vehicle package counts them) for the collision cue.
class GameplayRumble : public EngineSystem {
public:
    void OnSceneLoaded(Scene&) override {
        vehicle_ = nullptr;
        seen_ = 0;
    }

    void OnRender() override {
        const VehicleController* v = VehicleController::Player();
        if (!v) return;
        // Counts are per vehicle: a switch of vehicle starts from what the new one has.
        if (v != vehicle_) {
            vehicle_ = v;
            seen_ = v->impacts();
            return;
        }
        if (v->impacts() == seen_) return;
        seen_ = v->impacts();
        const double now = Time::unscaledTime();
        if (now - lastKnock_ < kKnockGap) return;
        lastKnock_ = now;
        Rumble(RumbleCue::Collision, std::clamp(v->lastImpactSpeed() / kHardKnock, 0.33f, 1.0f));
    }

private:
    // Compared, never followed: the vehicle may be gone by the next frame.
    const VehicleController* vehicle_ = nullptr;
    int seen_ = 0;
    double lastKnock_ = -kKnockGap;
};

}  // namespace

REGISTER_SYSTEM(GameplayRumble, 906, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<GameplayRumble>();
});

void Rumble(RumbleCue cue, float strength) {
    const CueShape s = Shape(cue);
    GameSettings::Vibrate(s.name, s.strength * std::clamp(strength, 0.0f, 1.0f), s.milliseconds);
}

}  // namespace gw
