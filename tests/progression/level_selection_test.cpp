/*
 * Builds level-selection screens in a test world, steps the world so their start code runs, and
 * checks the playable buttons, the visible style, the requested scenes and the captions. Screens
 * and tests meet in PlayerState: a test stores its keys before the step that reads them, then
 * looks at the objects and at the keys written back. Scene requests end up in the fixture's loads
 * list, in order.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "progression/level_selection_button.h"
#include "progression/selection_scene_buttons.h"
#include "progression_fixture.h"

namespace gw::test {
namespace {

class LevelSelectionTest : public ProgressionTest {
protected:
    // Two style parents of six buttons each; style 0 is the one in use.
    SelectionSceneButtons& MakeScreen() {
        auto& screen = world.Add<SelectionSceneButtons>("LevelSelection");
        for (int style = 0; style < 2; ++style) {
            GameObject& parent = world.Create("Style" + std::to_string(style));
            screen.LevelButtonStyleParents.push_back(&parent);
            for (int i = 0; i < 6; ++i) {
                GameObject& b = world.Create("Level" + std::to_string(i), &parent.transform());
                b.AddComponent<Button>();
                auto& level = b.AddComponent<LevelSelectionButton>();
                level.name = "Level" + std::to_string(i);
                level.Lock = &world.Create("Lock", &b.transform());
                // The list is appended to, so a test that builds a second screen must clear it
                // first or Unlocked would still look at the older buttons.
                if (style == 0) buttons.push_back(&b);
            }
        }
        // Start code runs in this step, so whatever it reads from PlayerState or the shared
        // settings must be set before MakeScreen is called.
        world.Step();
        return screen;
    }
    bool Unlocked(int i) const {
        GameObject& b = *buttons.at(i);
        bool lockShown = b.transform().Find("Lock")->gameObject().shown();
        // The lock image and the interactable flag must be opposites; a mismatch fails here, while
        // the return value follows the lock alone.
        EXPECT_EQ(b.GetComponent<Button>()->interactable, !lockShown);
        return !lockShown;
    }
    std::vector<GameObject*> buttons;
};

TEST_F(LevelSelectionTest, UnlockedCountDecidesWhichButtonsArePlayable) {
    struct Case {
        int stored;
        int unlocked;
        int storedAfter;
    };
    // A stored 0 is raised to 1 so that level 0 is open. A stored 9 opens all six buttons but
    // stays 9 in the store.
    for (const Case& c : {Case{0, 1, 1}, Case{3, 3, 3}, Case{9, 6, 9}}) {
        SCOPED_TRACE(c.stored);
        PlayerState::SetInt("UnlockedLevelsCount", c.stored);
        // The wrong total is planted so that finding 6 afterwards proves the screen overwrote it
        // from the settings.
        PlayerState::SetInt("TotalLevels", 10);
        buttons.clear();
        MakeScreen();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Unlocked(i), i < c.unlocked) << i;
        EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), c.storedAfter);
        EXPECT_EQ(PlayerState::GetInt("TotalLevels"), 6);
        // Walks a copy of the root list, because destroying a root would disturb an iteration over
        // the scene's own list.
        for (GameObject* r : std::vector<GameObject*>(world.scene().roots())) world.scene().DestroyNow(r);
    }
    EXPECT_TRUE(world.log().Contains("UnlockButton: Level0"));
    EXPECT_TRUE(world.log().Contains("Getting Total Levels 6"));
}

TEST_F(LevelSelectionTest, OnlyTheChosenStyleIsShown) {
    auto settings = std::make_unique<VANTGameplaySettings>();
    settings->ButtonsTypeInLevelSelectionIndex = 1;
    VANTGameplaySettings::SetShared(std::move(settings));
    auto& screen = MakeScreen();
    EXPECT_EQ(screen.SelectedLevelButtonStyle, 1);
    EXPECT_FALSE(screen.LevelButtonStyleParents[0]->shown());
    EXPECT_TRUE(screen.LevelButtonStyleParents[1]->shown());
}

TEST_F(LevelSelectionTest, WithoutStyleParentsNothingIsSetUpButTheLevelCountIsStored) {
    auto& screen = world.Add<SelectionSceneButtons>("LevelSelection");
    // A list holding only null counts as having no style parents.
    screen.LevelButtonStyleParents.push_back(nullptr);
    world.Step();
    EXPECT_TRUE(screen.notUsed());
    EXPECT_EQ(PlayerState::GetInt("TotalLevels"), 6);
    EXPECT_FALSE(PlayerState::Shared().HasKey("UnlockedLevelsCount"));
}

TEST_F(LevelSelectionTest, ButtonsLeaveThroughTheLoadingSceneWithTheirKeys) {
    auto& screen = MakeScreen();
    screen.NextButtonPressed();
    EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), 0);  // no pick: level 0
    screen.LevelDidSelected(2);
    screen.NextButtonPressed();
    EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), 2);
    screen.StoreButtonPressed();
    EXPECT_EQ(PlayerState::GetString("StoreBackScene"), "LevelSelection");
    screen.ProductsPurchaseButtonPressed();
    EXPECT_EQ(PlayerState::GetString("ProductBackScene"), "MainMenu");
    screen.BackButtonPress();
    EXPECT_EQ(loads, (std::vector<std::string>{"Gameplay", "Gameplay", "Store", "ProductPurchase", "MainMenu"}));
}

TEST_F(LevelSelectionTest, CaptionsShowTheZeroBasedLevelAndTheCompletionShare) {
    PlayerState::SetInt("SelectedLevel", 0);
    Text& caption = AddText("LevelCaption");
    caption.gameObject().AddComponent<RefreshLevelNoOnStart>();
    PlayerState::SetInt("TotalCoins", 350);
    PlayerState::SetInt("UnlockedLevelsCount", 2);
    auto& menu = world.Add<startMenu>("StartMenu");
    menu.accountBalance = &AddText("Balance");
    menu.levelCompletion = &AddText("Completion");
    world.Step();
    EXPECT_EQ(caption.text, "Level 0");
    EXPECT_EQ(menu.accountBalance->text, "350");
    EXPECT_EQ(menu.levelCompletion->text, "33.33334");
    // The texts keep seven significant digits of a float: two of six levels reads 33.33334, while
    // three of six drops the fraction and reads 50.
    const char* expected[] = {"0", "16.66667", "33.33334", "50", "66.66667", "83.33333", "100"};
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(startMenu::CompletionText(i), expected[i]);
}

}  // namespace
}  // namespace gw::test
