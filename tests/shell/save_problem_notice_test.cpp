#include "shell/save_problem_notice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace gw {
namespace {

// A store that cannot save is told on screen, on top of whatever scene is up, for as long as the fault
// lasts; a save that works takes it away and a later fault brings it back.
TEST(SaveProblemNotice, StaysWhileTheFaultLastsInEverySceneAndReturnsWithANewOne) {
    test::TestWorld world;
    SaveProblemNotice notice;
    world.engine().AddSystem(&notice);
    const auto nowhere = std::filesystem::path("/proc/no-such-folder") / PlayerState::kFileName;
    auto onScreen = [&] { return world.scene().FindPath(SaveProblemNotice::kObjectName); };
    auto nextScene = [&](const char* name) {
        world.engine().ActivateScene(std::make_unique<Scene>(name));
        world.Step();
    };

    PlayerState::SetShared(nullptr);
    world.Step(3);
    EXPECT_EQ(onScreen(), nullptr) << "saving works: no notice";

    PlayerState::SetShared(PlayerState::Unsaved(nowhere, "the folder cannot be written"));
    world.Step();
    GameObject* shown = onScreen();
    ASSERT_NE(shown, nullptr);
    auto* text = shown->transform().Find("Panel/Text")->gameObject().GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, SaveProblemNotice::kText);
    world.RunFor(30);
    EXPECT_NE(onScreen(), nullptr) << "stays while the fault lasts";
    nextScene("LevelSelection");
    EXPECT_NE(onScreen(), nullptr) << "and in the next scene";
    EXPECT_EQ(world.scene().FindAll<Text>().size(), 1u) << "once";

    PlayerState::SetShared(nullptr);  // saving works again
    world.Step();
    EXPECT_EQ(onScreen(), nullptr);
    nextScene("Gameplay");
    EXPECT_EQ(onScreen(), nullptr);

    PlayerState::SetShared(PlayerState::Unsaved(nowhere, "the disk is full"));
    world.Step();
    EXPECT_NE(onScreen(), nullptr) << "a new fault is told again";
    EXPECT_TRUE(notice.shown());
    world.engine().RemoveSystem(&notice);
    PlayerState::SetShared(nullptr);
}

}  // namespace
}  // namespace gw
