#pragma once
// The level-selection screen: one button per level in the chosen style, the first unlocked ones playable,
// and the ways on to gameplay, the store, the product screen and back to the menu.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"

namespace gw {

class SelectionSceneButtons : public Behaviour {
public:
    Array<Link<GameObject>> LevelButtons;
    Array<Link<GameObject>> LevelButtonStyleParents;
    int SelectedLevelButtonStyle = 0;

    void OnStart() override;

    void LevelDidSelected(int n) { sLevelNo = n; }
    void NextButtonPressed();
    void StoreButtonPressed();
    void ProductsPurchaseButtonPressed();
    void BackButtonPress();

    int selectedLevel() const { return sLevelNo; }
    bool notUsed() const { return NotUsed; }

private:
    int sLevelNo = 0;
    int TotalLevels = 6;
    Link<GameObject> LevelButtonsParent;
    int UnlockedLevelsCount = 0;
    bool NotUsed = false;
};

// "Level " and the selected level, counted from 0 as everywhere on screen.
class RefreshLevelNoOnStart : public Behaviour {
public:
    std::string LevelPrefix = "Level ";

    void OnStart() override;

private:
    Link<Text> Label;
};

// The coin balance and the share of unlocked levels.
class startMenu : public Behaviour {
public:
    Link<Text> levelCompletion;
    Link<Text> accountBalance;

    void OnStart() override;
    // (unlocked ÷ 6) × 100 in single precision, shortest general form with up to 7 significant digits.
    static std::string CompletionText(int unlockedLevels);
};

}  // namespace gw
