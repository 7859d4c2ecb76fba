// What the mixer plays in the gameplay scene: the sound systems of a run, in a headless (muted) world.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "gameplay/game_play_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/test_world.h"

namespace gw {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

struct GameplaySounds : ::testing::Test {
    // Declared first because physics is built from this world's engine; members are also destroyed
    // in reverse order, so the world outlives the others.
    test::TestWorld world{1.0 / 60.0};
    InputSystem input;
    PhysicsWorld physics{world.engine()};
    EventSystem events;
    // Owns the sound systems, while the engine is handed raw pointers. They must therefore be
    // removed from the engine before this vector is destroyed.
    std::vector<std::unique_ptr<EngineSystem>> sound;

    void SetUp() override {
        PlayerState::SetShared(nullptr);
        // The mixer is reached through static calls, so it is reset here and again in TearDown to
        // keep one test's sounds out of the next.
        Audio::Reset();
        RunConfig config;
        config.assets = kAssets;
        world.engine().AddSystem(&input);
        world.engine().AddSystem(&events);
        // The outer loop runs over the names, so the systems are created and added in this order,
        // whatever order the registry lists them in.
        for (const char* name : {"GameplaySounds", "SoundCues", "AudioSystem"})
            for (auto& r : SystemRegistry::All())
                if (r.name == name) sound.push_back(r.factory(config));
        // A name missing from the registry would give fewer than three, a name registered twice
        // more.
        ASSERT_EQ(sound.size(), 3u);
        for (auto& s : sound) world.engine().AddSystem(s.get());
        auto scene = scene_files::LoadScene(kAssets, "Gameplay");
        ASSERT_TRUE(scene);
        world.engine().ActivateScene(std::move(scene));
        world.Step(10);
    }
    void TearDown() override {
        for (auto& s : sound) world.engine().RemoveSystem(s.get());
        world.engine().RemoveSystem(&events);
        world.engine().RemoveSystem(&input);
        Audio::Reset();
    }
    // A missing object ends only this helper, not the calling test. An object with neither
    // component is left alone without a failure.
    void Press(const std::string& path) {
        GameObject* o = world.scene().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        if (auto* b = o->GetComponent<Button>()) b->Press();
        if (auto* d = o->GetComponent<DashboardButton>()) d->Press();
    }
};

TEST_F(GameplaySounds, EngineReverseClicksCoinsAndPauses) {
    VehicleController* v = VehicleController::Player();
    ASSERT_NE(v, nullptr);
    if (!v->engineRunning) v->StartEngine();
    if (GameObject* panel = world.scene().FindPath("Canvas/LevelStartPanel")) panel->Hide();  // nothing holds it
    world.Step(2);
    // A copy of the mixer's state at this moment; it has to be fetched again after each step to
    // see changes.
    MixerState s = Audio::mixer();
    EXPECT_TRUE(s.muted);
    // Audible holds although the mixer is muted, so the test can run silently and still tell
    // playing sounds from paused ones.
    EXPECT_TRUE(s.audible("engine"));
    EXPECT_FALSE(s.has("reverse_beep"));
    EXPECT_FALSE(s.has("engine_load"));  // idling: only the idle layer
    const float idle = [&] {
        for (auto& p : s.sounds)
            if (p.clip == "engine") return p.pitch;
        return 0.0f;
    }();

    Press("Canvas/Dashboard/GearButton");
    world.Step();
    s = Audio::mixer();
    EXPECT_TRUE(s.has("click"));
    EXPECT_TRUE(s.audible("reverse_beep"));

    v->SetInputs(1, 0, 0);  // full throttle: the revs climb and the pulling layer comes in over the idle
    world.Step(30);
    EXPECT_TRUE(Audio::mixer().audible("engine_load"));
    for (auto& p : Audio::mixer().sounds) {
        if (p.clip == "engine") {
            EXPECT_GT(p.pitch, idle + 0.2f);
        }
    }
    v->SetInputs(0, 0, 0);

    // No pickup is played: raising the stored total is enough to bring the coin sound on the next
    // frame.
    PlayerState::SetInt("TotalCoins", PlayerState::GetInt("TotalCoins") + 100);
    world.Step();
    EXPECT_TRUE(Audio::mixer().has("coin"));

    Press("Canvas/PauseButton");
    world.Step(2);
    s = Audio::mixer();
    EXPECT_TRUE(s.worldPaused);
    // A paused sound stays in the mixer's list but is not audible, which is why both are checked.
    EXPECT_TRUE(s.has("engine"));
    EXPECT_FALSE(s.audible("engine"));
    // Lifts the slowed time directly instead of through the resume button, so the engine pause
    // below is tested on its own.
    world.engine().SetTimeScale(1);

    world.engine().Pause();  // what a full-screen ad does
    world.Step(2);
    EXPECT_TRUE(Audio::mixer().allPaused);
    EXPECT_FALSE(Audio::mixer().audible("engine"));
    world.engine().Resume();
    world.Step(2);
    EXPECT_TRUE(Audio::mixer().audible("engine"));

    v->KillEngine();
    world.Step(2);
    // Stopping the engine removes its sound from the list rather than pausing it. The beep goes
    // too, although the gear button was not pressed again.
    EXPECT_FALSE(Audio::mixer().has("engine"));
    EXPECT_FALSE(Audio::mixer().has("reverse_beep"));
}

}  // namespace
}  // namespace gw
