/*
 * Instantiates the real StartupNotices prefab from the assets folder and drives it through shared
 * AdState alone. Setting a notice's text and raising its flag makes the prefab open a dialog on a
 * following step and lower the flag again. The dialogs are then closed through their own buttons,
 * which proves the wiring inside the prefab as well as the code.
 */
#include <gtest/gtest.h>

#include "ads/ad_initializer.h"
#include "platform/core/prefabs.h"
#include "platform/core/run_config.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace gw {
namespace {

// The notice prefab the main menu carries: each due notice opens its dialog once, with the document's text,
// and the dialog's buttons close it again.
TEST(StartupNoticesPrefab, DueNoticesOpenOnceWithTheirTextAndClose) {
    // The assets folder has to be in the run configuration before the prefab is instantiated by
    // name.
    RunConfig config = RunConfig::Current();
    config.assets = std::filesystem::path(GW_SOURCE_DIR) / "assets";
    RunConfig::SetCurrent(config);
    test::TestWorld world;
    AdState& state = AdInitializer::State();
    ASSERT_NE(Prefabs::Instantiate("StartupNotices"), nullptr);
    world.Step();
    EXPECT_EQ(world.scene().Find("PrivacyDialogue"), nullptr);  // templates stay hidden

    state.PrivacyDialogueText = "We keep your progress on this device.";
    state.WillShowPrivacyDialogue = true;
    state.InformationDialogueText = "New machines at the dealer.";
    state.ShouldShowInformationDialogue = true;
    world.Step(2);
    EXPECT_FALSE(state.WillShowPrivacyDialogue);
    EXPECT_FALSE(state.ShouldShowInformationDialogue);
    GameObject* privacy = world.scene().Find("PrivacyDialogue");
    GameObject* info = world.scene().Find("InformationDialogue");
    ASSERT_TRUE(privacy && info);
    // The path is relative to the dialog, so the prefab must keep a Message with a Text under
    // Panel.
    auto* message = privacy->transform().Find("Panel/Message")->gameObject().GetComponent<Text>();
    EXPECT_EQ(message->text, "We keep your progress on this device.");

    privacy->transform().Find("Panel/OkButton")->gameObject().GetComponent<Button>()->Press();
    info->transform().Find("Panel/DoneButton")->gameObject().GetComponent<Button>()->Press();
    world.Step(2);
    EXPECT_EQ(world.scene().Find("PrivacyDialogue"), nullptr);
    EXPECT_EQ(world.scene().Find("InformationDialogue"), nullptr);
    // Searched last, so the log covers opening as well as closing.
    EXPECT_FALSE(world.log().ContainsPart("Exception"));
}

}  // namespace
}  // namespace gw
