/*
 * Steps a SaveProblemNotice as an engine system and looks its object up in the scene by path. The
 * shared PlayerState is what drives it: null at first, then an unsaved store, and null again at
 * the end so that later tests do not find the unsaved one. The notice is a local, so it is taken
 * off the engine before it goes out of scope.
 */
#include "shell/save_problem_notice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace gw {
namespace {

// A store that cannot save is told on screen once, on top of the scene, and the notice goes by itself.
TEST(SaveProblemNotice, ShownOnceWhenTheStoreCannotSaveAndGoesAway) {
    test::TestWorld world;
    SaveProblemNotice notice;
    world.engine().AddSystem(&notice);
    PlayerState::SetShared(nullptr);
    world.Step(3);
    EXPECT_EQ(world.scene().FindPath(SaveProblemNotice::kObjectName), nullptr) << "saving works: no notice";

    const auto nowhere = std::filesystem::path("/proc/no-such-folder") / PlayerState::kFileName;
    PlayerState::SetShared(PlayerState::Unsaved(nowhere, "the folder cannot be written"));
    world.Step();
    GameObject* shown = world.scene().FindPath(SaveProblemNotice::kObjectName);
    ASSERT_NE(shown, nullptr);
    auto* text = shown->transform().Find("Panel/Text")->gameObject().GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, SaveProblemNotice::kText);

    // The store stays unsaved through these last steps, so a notice that came back would be found.
    world.RunFor(SaveProblemNotice::kSeconds + 0.5);
    EXPECT_EQ(world.scene().FindPath(SaveProblemNotice::kObjectName), nullptr);
    world.Step(5);
    EXPECT_EQ(world.scene().FindPath(SaveProblemNotice::kObjectName), nullptr) << "said once";
    world.engine().RemoveSystem(&notice);
    PlayerState::SetShared(nullptr);
}

}  // namespace
}  // namespace gw
