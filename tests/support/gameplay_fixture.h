#pragma once
// The real gameplay scene on a test world, with input, physics and UI events running: the set-up the
// gameplay scene tests share. Only scene tests include it (they link the whole game).
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "gameplay/game_play_controller.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/player_state.h"
#include "platform/ui/event_system.h"
#include "support/test_world.h"

namespace gw::test {

struct GameplayScene : ::testing::Test {
    TestWorld world{1.0 / 60.0};
    InputSystem input;
    PhysicsWorld physics{world.engine()};
    EventSystem events;
    GamePlayController* g = nullptr;

    static std::filesystem::path Assets() { return std::filesystem::path(GW_SOURCE_DIR) / "assets"; }

    // A fresh player state holding only these ints, then the scene loaded and its first frame run.
    // Callers wrap it in ASSERT_NO_FATAL_FAILURE: a failed load leaves g null.
    void LoadGameplay(std::initializer_list<std::pair<const char*, int>> state = {}) {
        PlayerState::SetShared(nullptr);
        for (auto& [key, value] : state) PlayerState::SetInt(key, value);
        world.engine().AddSystem(&input);
        world.engine().AddSystem(&events);
        auto scene = scene_files::LoadScene(Assets(), "Gameplay");
        ASSERT_TRUE(scene);
        world.engine().ActivateScene(std::move(scene));
        world.Step();
        g = GamePlayController::Registered();
        ASSERT_NE(g, nullptr);
    }
    void TearDown() override {
        world.engine().RemoveSystem(&events);
        world.engine().RemoveSystem(&input);
    }
    GameObject& Path(const std::string& p) {
        GameObject* o = world.scene().FindPath(p);
        if (!o) throw std::runtime_error("no object " + p);
        return *o;
    }
    // Error lines about an exception a script threw.
    int Exceptions() {
        int n = 0;
        for (auto& l : world.log().lines())
            if (l.level == LogLevel::Error && l.text.find("xception") != std::string::npos) ++n;
        return n;
    }
};

}  // namespace gw::test
