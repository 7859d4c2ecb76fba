#pragma once
// The gameplay scene loaded headless with input, physics and UI events running (in that order), as the
// gameplay benchmarks measure it. The player state is fresh, holding only the level asked for.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/player_state.h"
#include "platform/ui/event_system.h"

namespace gw::bench {

inline const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// Set before the engine exists, so nothing of the run sees an older state.
struct FreshPlayerState {
    explicit FreshPlayerState(std::optional<int> selectedLevel) {
        log::SetConsole(false);
        PlayerState::SetShared(nullptr);
        if (selectedLevel) PlayerState::SetInt("SelectedLevel", *selectedLevel);
    }
};

struct GameplayScene : private FreshPlayerState {
    Engine engine;
    InputSystem input;
    std::optional<PhysicsWorld> physics;
    EventSystem events;

    // Check loaded(); when the scene is refused the benchmark is skipped with an error.
    GameplayScene(benchmark::State& state, std::optional<int> selectedLevel = std::nullopt)
        : FreshPlayerState(selectedLevel) {
        engine.AddSystem(&input);
        physics.emplace(engine);
        engine.AddSystem(&events);
        auto scene = scene_files::LoadScene(kAssets, "Gameplay");
        if (!scene) {
            state.SkipWithError("Gameplay scene refused");
            return;
        }
        engine.ActivateScene(std::move(scene));
        loaded_ = true;
    }
    ~GameplayScene() {
        engine.RemoveSystem(&events);
        engine.RemoveSystem(&input);
    }
    GameplayScene(const GameplayScene&) = delete;
    GameplayScene& operator=(const GameplayScene&) = delete;

    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

}  // namespace gw::bench
