/*
 * Covers the start-up notices in two stages that meet in shared AdState. DecideStartUpNotices
 * turns what a document asks for, the app version and the counts in PlayerState into "will show"
 * flags; check components in the scene then consume a flag, open a copy of their dialog template
 * and leave the rest to the dialog's handler. The information notice skips the first stage, and
 * its check reads the document's flag directly. AdState and PlayerState outlive a test, so the
 * fixture resets both, while a simulated relaunch clears only AdState.
 */
#include <gtest/gtest.h>

#include "ads/ad_initializer.h"
#include "ads/notice_checks.h"
#include "ads/notice_dialogs.h"
#include "ads/vant_settings.h"
#include "platform/core/run_config.h"
#include "platform/storage/player_state.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

namespace gw {
namespace {

// The world member is built before the constructor body runs and destroyed after the destructor
// body, so it exists whenever the fixture resets the shared state.
class StartupNoticesTest : public ::testing::Test {
protected:
    StartupNoticesTest() {
        // Drops the stored values, so skip counts and the seen mark from one test cannot reach the
        // next.
        PlayerState::SetShared(nullptr);
        RunConfig::SetCurrent(RunConfig{});
        Clear();
    }
    ~StartupNoticesTest() override {
        Clear();
        // Puts back a text that is not a number, so a version set by one test is not taken over by
        // another.
        VANTSettings::SetBUNDLE_VERSION("BUNDLE_VERSION");
    }
    // Resets flags, skip count and live version but neither the notice texts nor PlayerState. The
    // stored counts must survive it, because Launch relies on them to carry over from one launch
    // to the next.
    static void Clear() {
        AdInitializer::State().ShouldShowUpdateDialogue = false;
        AdInitializer::State().UpdateDialogueSkipCount = 0;
        AdInitializer::State().UpdateDialogueVersion = 0;
        AdInitializer::State().WillShowUpdateDialogueOnMainMenu = false;
        AdInitializer::State().ShouldShowPrivacyDialogue = false;
        AdInitializer::State().WillShowPrivacyDialogue = false;
        AdInitializer::State().ShouldShowInformationDialogue = false;
    }
    // One launch: the document's update notice applied, then the decision.
    bool Launch(float live, int skip) {
        // Without this, a flag left raised by the previous launch could be returned as this
        // launch's decision.
        Clear();
        AdInitializer::State().ShouldShowUpdateDialogue = true;
        AdInitializer::State().UpdateDialogueVersion = live;
        AdInitializer::State().UpdateDialogueSkipCount = skip;
        AdInitializer::DecideStartUpNotices();
        return AdInitializer::State().WillShowUpdateDialogueOnMainMenu;
    }
    test::TestWorld world;
};

TEST_F(StartupNoticesTest, UpdateNoticeOnEveryThirdLaunchWithSkipTwo) {
    VANTSettings::SetBUNDLE_VERSION("2.0");
    // With a skip count of 2, launches 1 and 2 store 1 and 2 and stay quiet. Launch 3 finds the 2,
    // shows the notice and stores 0, and launches 4 to 6 repeat the cycle.
    const bool shown[] = {false, false, true, false, false, true};
    const int stored[] = {1, 2, 0, 1, 2, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Launch(2.1f, 2), shown[i]) << "launch " << i + 1;
        EXPECT_EQ(PlayerState::GetInt("UpdateDialogueSkip"), stored[i]) << "launch " << i + 1;
    }
    EXPECT_TRUE(world.log().Contains("Current Version 2.0Latest Live Version 2.1 SavedSkipCount 2"));
    // Skip count 0: every launch, nothing stored.
    PlayerState::SetShared(nullptr);
    // With nothing to skip, the live version 2.1 against the app's 2.0 is enough on its own.
    EXPECT_TRUE(Launch(2.1f, 0));
    EXPECT_FALSE(PlayerState::Shared().HasKey("UpdateDialogueSkip"));
}

TEST_F(StartupNoticesTest, EqualOrOlderLiveVersionNeverShowsButStillCycles) {
    VANTSettings::SetBUNDLE_VERSION("2.1");
    // The same cycle as for a newer version: the third launch goes back to 0 although its notice
    // is withheld, because 2.1 is not greater than 2.1.
    const int stored[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Launch(2.1f, 2)) << "launch " << i + 1;
        EXPECT_EQ(PlayerState::GetInt("UpdateDialogueSkip"), stored[i]);
    }
    // A skip count of 0 would show the notice at once, so here only the older version can hold it
    // back.
    EXPECT_FALSE(Launch(1.5f, 0));
}

TEST_F(StartupNoticesTest, UnreadableAppVersionHidesTheUpdateNoticeAndTheRestGoesOn) {
    AdState& state = AdInitializer::State();
    VANTSettings::SetBUNDLE_VERSION("BUNDLE_VERSION");
    state.ShouldShowPrivacyDialogue = true;
    state.ShouldShowUpdateDialogue = true;
    // A high live version, so that the notice stays away because the app version cannot be read
    // and not because the comparison fails.
    state.UpdateDialogueVersion = 9;
    AdInitializer::DecideStartUpNotices();
    EXPECT_FALSE(state.WillShowUpdateDialogueOnMainMenu);
    // Failing to read the version must not end the whole decision, or the privacy notice would be
    // lost with it.
    EXPECT_TRUE(state.WillShowPrivacyDialogue);
    EXPECT_TRUE(world.log().ContainsPart("is not a decimal number"));
}

// A dialog template: an object with the handler and a text label, as the scene would hold it.
template <class Handler>
GameObject& MakeTemplate(test::TestWorld& world, const char* name, Link<Text> Handler::*label) {
    // The label is passed as a pointer to member because the handlers name that field differently:
    // Text in two of them, UpdateText in the update dialog.
    GameObject& t = world.Create(name);
    Text& text = world.Create("Label", &t.transform()).AddComponent<Text>();
    Handler& h = t.AddComponent<Handler>();
    h.*label = &text;
    // Hidden before the first step, so the template never appears itself; the checks open a
    // separate instance, which is shown.
    t.Hide();
    return t;
}

// The notice is decided at ad start-up (the splash scene) but appears only where its check is (the main
// menu): it counts as shown once it is on screen, so a run that ends in between schedules it again.
TEST_F(StartupNoticesTest, PrivacyNoticeOncePerInstallationCountedWhenShown) {
    AdState& state = AdInitializer::State();
    VANTSettings::SetBUNDLE_VERSION("1.0");
    GameObject& tmpl = MakeTemplate<PrivacyPolicyHandler>(world, "PrivacyDialog", &PrivacyPolicyHandler::Text);
    auto launch = [&](bool reachesTheMenu) {
        // Leaves PlayerState alone, so the seen mark stored by one launch decides the next.
        Clear();
        state.ShouldShowPrivacyDialogue = true;
        AdInitializer::DecideStartUpNotices();
        // Read before stepping, because the check lowers this flag when it opens the dialog.
        const bool scheduled = state.WillShowPrivacyDialogue;
        if (reachesTheMenu) {
            auto& check = world.Add<PrivacyPolicyCheck>("PrivacyCheck");
            check.PrivacyDialogue = &tmpl;
            world.Step();
        }
        return scheduled;
    };
    EXPECT_TRUE(launch(false));
    EXPECT_EQ(PlayerState::GetInt("PrivacyPolicy"), 0) << "scheduled, never seen";
    EXPECT_TRUE(launch(true)) << "the next run schedules it again";
    EXPECT_EQ(PlayerState::GetInt("PrivacyPolicy"), 1) << "stored once on screen";
    EXPECT_FALSE(launch(true)) << "closed without a button press still counts";
    EXPECT_FALSE(launch(true));
}

TEST_F(StartupNoticesTest, InformationNoticeOpensOncePerAppliedDocument) {
    AdState& state = AdInitializer::State();
    GameObject& tmpl =
        MakeTemplate<InformationDialogueHandler>(world, "InfoDialog", &InformationDialogueHandler::Text);
    auto& check = world.Add<InformationDialogueCheck>("Check");
    check.InformationDialogue = &tmpl;
    state.InformationDialogueText = "Welcome back";
    for (int copy = 0; copy < 2; ++copy) {  // the local copy at start, then the server copy
        // The flag works as a one-time request: the check lowers it on opening, so each applied
        // document has to raise it again.
        state.ShouldShowInformationDialogue = true;
        world.Step();
        EXPECT_FALSE(state.ShouldShowInformationDialogue);
        GameObject* dialog = check.InformationDialogueInstance.get();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->shown());
        // The instance exists after the first step, but its label is read only after this further
        // one.
        world.Step();
        EXPECT_EQ(dialog->GetComponentInChildren<Text>()->text, "Welcome back");
        // Slows the game so that the later check for 1.0 proves the Done button restores normal
        // speed.
        world.engine().SetTimeScale(0.01f);
        dialog->GetComponent<InformationDialogueHandler>()->DoneInformation();
        world.Step();
        EXPECT_EQ(world.engine().timeScale(), 1.0f);
        EXPECT_FALSE(check.InformationDialogueInstance.get());
    }
    // The check is still in the scene, but with the flag down it must stay idle.
    world.Step(3);
    EXPECT_FALSE(check.InformationDialogueInstance.get()) << "no third dialog";
}

TEST_F(StartupNoticesTest, PrivacyAndUpdateDialogsOpenAddressesAndClose) {
    AdState& state = AdInitializer::State();
    VANTSettings::SetANDROID_PACKAGE("com.example.game");
    GameObject& privacyTmpl =
        MakeTemplate<PrivacyPolicyHandler>(world, "PrivacyDialog", &PrivacyPolicyHandler::Text);
    GameObject& updateTmpl =
        MakeTemplate<UpdateDialogueHandler>(world, "UpdateDialog", &UpdateDialogueHandler::UpdateText);
    auto& privacy = world.Add<PrivacyPolicyCheck>("PrivacyCheck");
    auto& update = world.Add<UpdateDialogueShowTest>("UpdateCheck");
    privacy.PrivacyDialogue = &privacyTmpl;
    update.UpdateDialogue = &updateTmpl;
    state.PrivacyDialogueText = "We care";
    state.PrivacyDialogueURL = "https://example.com/privacy";
    state.UpdateDialogueText = "New version";
    state.WillShowPrivacyDialogue = true;
    state.WillShowUpdateDialogueOnMainMenu = true;
    // One step serves both checks, so the two dialogs are open at the same time and must not
    // disturb each other.
    world.Step();
    ASSERT_TRUE(privacy.PrivacyDialogueInstance.get() && update.UpdateDialogueInstance.get());
    world.Step();
    EXPECT_EQ(privacy.PrivacyDialogueInstance->GetComponentInChildren<Text>()->text, "We care");
    EXPECT_EQ(update.UpdateDialogueInstance->GetComponentInChildren<Text>()->text, "New version");
    privacy.PrivacyDialogueInstance->GetComponent<PrivacyPolicyHandler>()->PrivacyButtonPress();
    update.UpdateDialogueInstance->GetComponent<UpdateDialogueHandler>()->UpdateButtonPress();
    world.Step();
    EXPECT_TRUE(world.log().Contains("Open address (headless): https://example.com/privacy"));
    // The store address is built from the package name set at the top of the test, whereas the
    // privacy address comes from AdState.
    EXPECT_TRUE(world.log().Contains("Open address (headless): market://details?id=com.example.game"));
    EXPECT_FALSE(privacy.PrivacyDialogueInstance.get());
    EXPECT_FALSE(update.UpdateDialogueInstance.get());

    // An address from the document that is not a web page is refused; the dialog still closes.
    state.PrivacyDialogueURL = "file:///etc/passwd";
    // The first dialog used up the flag, so it is raised again and the same check opens a second
    // instance.
    state.WillShowPrivacyDialogue = true;
    world.Step();
    privacy.PrivacyDialogueInstance->GetComponent<PrivacyPolicyHandler>()->PrivacyButtonPress();
    world.Step();
    EXPECT_TRUE(world.log().Contains("Refused to open address: file:///etc/passwd"));
    EXPECT_FALSE(privacy.PrivacyDialogueInstance.get());
}

}  // namespace
}  // namespace gw
