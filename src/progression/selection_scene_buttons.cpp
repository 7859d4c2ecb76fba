/*
 * Sets up the level-selection buttons and passes the player's choices between scenes through
 * PlayerState. OnStart shows the configured style's parent, collects its children as level buttons
 * and locks or unlocks them by the stored progress. LevelDidSelected only remembers a number;
 * NextButtonPressed stores it as SelectedLevel and loads gameplay, and RefreshLevelNoOnStart reads
 * that key back for its label. startMenu turns the same unlocked count into a percentage.
 */
#include "progression/selection_scene_buttons.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"
#include "progression/level_selection_button.h"
#include "progression/progression_services.h"
#include "settings/vant_gameplay_settings.h"

namespace gw {

void SelectionSceneButtons::OnStart() {
    SelectedLevelButtonStyle = VANTGameplaySettings::getButtonsTypeInLevelSelectionIndex();
    // Stored before the early return, so the count is there even when no style parent is set; the
    // read further down gets this 6 back.
    PlayerState::SetInt("TotalLevels", 6);

    NotUsed = true;
    for (const Link<GameObject>& parent : LevelButtonStyleParents)
        if (parent) NotUsed = false;
    if (NotUsed) return;
    for (const Link<GameObject>& parent : LevelButtonStyleParents)
        if (GameObject* g = parent.get()) g->Hide();

    // The style index is used without a range check, so it must name a filled slot of
    // LevelButtonStyleParents.
    LevelButtonsParent = LevelButtonStyleParents[SelectedLevelButtonStyle].get();
    LevelButtonsParent->Show();

    TotalLevels = PlayerState::GetInt("TotalLevels");
    log::Info("Getting Total Levels {}", TotalLevels);
    UnlockedLevelsCount = PlayerState::GetInt("UnlockedLevelsCount");
    log::Info("unlocked level: {}", UnlockedLevelsCount);
    // Zero means no progress stored yet; the first level is opened and saved.
    if (UnlockedLevelsCount == 0) {
        UnlockedLevelsCount = 1;
        PlayerState::SetInt("UnlockedLevelsCount", 1);
    }

    LevelButtons = Array<Link<GameObject>>(static_cast<std::size_t>(TotalLevels));
    int filled = 0;
    for (Transform* child : LevelButtonsParent->transform().children()) {
        // Extra children are ignored, but the loop below dereferences every slot, so the parent
        // needs at least TotalLevels children.
        if (filled >= TotalLevels) break;
        LevelButtons[filled++] = &child->gameObject();
    }
    for (int i = 0; i < TotalLevels; ++i) {
        GameObject& button = *LevelButtons[i];
        auto* level = button.GetComponent<LevelSelectionButton>();
        if (!level) throw MissingLink("level button " + button.path() + " has no LevelSelectionButton");
        log::Info("TotalLevels: {}", TotalLevels);
        // With 2 unlocked, indices 0 and 1 open and 2 to 5 lock.
        if (i < UnlockedLevelsCount)
            level->UnlockButton();
        else
            level->LockButton();
    }
}

void SelectionSceneButtons::NextButtonPressed() {
    // Must be stored before the load; without a selection it is 0, the first level.
    PlayerState::SetInt("SelectedLevel", sLevelNo);
    LevelLoader::LoadLevel("Gameplay");
}

void SelectionSceneButtons::StoreButtonPressed() {
    PlayerState::SetString("StoreBackScene", "LevelSelection");
    LevelLoader::LoadLevel("Store");
}

void SelectionSceneButtons::ProductsPurchaseButtonPressed() {
    PlayerState::SetString("ProductBackScene", "MainMenu");
    LevelLoader::LoadLevel("ProductPurchase");
}

void SelectionSceneButtons::BackButtonPress() { LevelLoader::LoadLevel("MainMenu"); }

void RefreshLevelNoOnStart::OnStart() {
    Label = gameObject().GetComponent<Text>();
    Label->SetText(LevelPrefix + std::to_string(PlayerState::GetInt("SelectedLevel")));
}

std::string startMenu::CompletionText(int unlockedLevels) {
    // For example, 3 unlocked levels give "50" and 1 gives "16.66667".
    const float share = (static_cast<float>(unlockedLevels) / 6.0f) * 100.0f;
    return fmt::format("{:.7g}", share);
}

void startMenu::OnStart() {
    accountBalance->SetText(std::to_string(PlayerState::GetInt("TotalCoins")));
    levelCompletion->SetText(CompletionText(PlayerState::GetInt("UnlockedLevelsCount")));
}

REGISTER_COMPONENT(SelectionSceneButtons, LevelButtons, LevelButtonStyleParents, SelectedLevelButtonStyle);
REGISTER_METHODS(SelectionSceneButtons, LevelDidSelected, NextButtonPressed, StoreButtonPressed,
                 ProductsPurchaseButtonPressed, BackButtonPress);
REGISTER_COMPONENT(RefreshLevelNoOnStart, LevelPrefix);
REGISTER_COMPONENT(startMenu, levelCompletion, accountBalance);

}  // namespace gw
