// The sounds the engine layer can tell for itself, asked of the mixer each frame just before it mixes:
// the driven vehicle's engine and reverse beeper, hydraulics while a work stick is pushed (the winch on
// the crane's sticks), clicks of buttons, coins and diamonds earned, and music on the menus.
//
// The engine is two loops of the same diesel: an idle layer and a pulling layer laid over it by load
// (throttle, or the pump working under the sticks). Both follow the revs, which climb with road speed and
// load and fall back slowly, as a heavy engine's do; kept quiet enough that clicks, coins and beeps stand
// out over it.
#include <cmath>
#include <memory>
#include <set>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/system.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {

const std::set<std::string> kMenuScenes = {"MainMenu", "LevelSelection", "Store", "ProductPurchase"};

class SoundCues : public EngineSystem {
public:
    SoundCues() {
        dashboardHook_ =
            DashboardButton::AddBeforeAnyPress([this](DashboardButton&) { ++dashboardPresses_; });
    }
    ~SoundCues() override { DashboardButton::RemoveBeforeAnyPress(dashboardHook_); }

    void OnSceneLoaded(Scene&) override {
        // A new scene reads the balances afresh: loading one is not earning.
        coins_ = PlayerState::GetInt("TotalCoins");
        diamonds_ = PlayerState::GetInt("TotalDiamonds");
    }

    void OnRender() override {
        Engine& engine = Engine::Get();
        Scene& scene = engine.scene();
        const float work = Sticks(scene);
        Vehicle(work, engine.unscaledDeltaTime());
        if (Button::pressCount() != presses_ || dashboardPresses_ > 0) {
            presses_ = Button::pressCount();
            dashboardPresses_ = 0;
            Audio::PlayOneShot("click", SoundKind::Ui, 0.7f);
        }
        const int coins = PlayerState::GetInt("TotalCoins"), diamonds = PlayerState::GetInt("TotalDiamonds");
        if (coins > coins_) Audio::PlayOneShot("coin", SoundKind::Ui);
        if (diamonds > diamonds_) Audio::PlayOneShot("reward", SoundKind::Ui);
        coins_ = coins;
        diamonds_ = diamonds;
        if (kMenuScenes.count(scene.name())) Audio::KeepLoop("music", "music_menu", SoundKind::Music, 0.6f);
    }

private:
    void Vehicle(float work, float dt) {
        VehicleController* v = VehicleController::Player();
        if (!v || !v->engineRunning) {
            revs_ = load_ = 0;
            return;
        }
        const float throttle = std::min(std::abs(v->throttleInput()), 1.0f);
        const float targetLoad = std::max(throttle, 0.8f * work);
        const float targetRevs = std::min(v->speed() / 18.0f + 0.45f * targetLoad, 1.0f);
        // Revs rise in about a quarter second and fall back in about a second; load follows the foot faster.
        const auto follow = [dt](float& value, float target, float up, float down) {
            const float rate = target > value ? up : down;
            value += (target - value) * std::min(1.0f, dt * rate);
        };
        follow(revs_, targetRevs, 4.0f, 1.2f);
        follow(load_, targetLoad, 8.0f, 3.0f);
        const float pitch = 0.85f + 1.1f * revs_;
        Audio::KeepLoop("engine", "engine", SoundKind::World, 0.45f + 0.15f * revs_, pitch);
        if (load_ > 0.02f)
            Audio::KeepLoop("engine_load", "engine_load", SoundKind::World, 0.5f * load_ + 0.1f * revs_, pitch);
        if (v->gear() < 0) Audio::KeepLoop("reverse", "reverse_beep", SoundKind::World, 0.5f);
    }

    // How hard the work sticks are pushed (0..1), after starting their hydraulics.
    static float Sticks(Scene& scene) {
        float work = 0, crane = 0;
        for (Joystick* j : scene.FindAll<Joystick>()) {
            if (!j->held()) continue;
            Vec2 v = j->value();
            const float amount = std::min(std::sqrt(v.x * v.x + v.y * v.y), 1.0f);
            if (amount < 0.15f) continue;
            bool onCrane = false;
            for (const Transform* t = &j->transform(); t && !onCrane; t = t->parent())
                onCrane = t->gameObject().name().find("Crane") != std::string::npos;
            work = std::max(work, amount);
            if (onCrane) crane = std::max(crane, amount);
        }
        if (work > 0)
            Audio::KeepLoop("hydraulics", "hydraulics", SoundKind::World, 0.3f + 0.35f * work,
                            0.85f + 0.4f * work);
        if (crane > 0) Audio::KeepLoop("winch", "winch", SoundKind::World, 0.5f, 0.85f + 0.3f * crane);
        return work;
    }

    int dashboardHook_ = 0;
    int dashboardPresses_ = 0;
    std::uint64_t presses_ = Button::pressCount();
    int coins_ = 0, diamonds_ = 0;
    float revs_ = 0, load_ = 0;
};

}  // namespace

REGISTER_SYSTEM(SoundCues, 910, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<SoundCues>();
});

}  // namespace gw
