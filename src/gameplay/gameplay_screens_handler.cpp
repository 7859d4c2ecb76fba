/*
 * Switches between the pause, complete and fail screens, and moves between scenes. Opening a
 * screen slows the game clock to a hundredth, and resuming or leaving the scene sets it back to 1.
 * The static entry points that show a screen work through Instance, so OnStart must have run
 * before them. Progress lives in the player state, where unlocking and level selection are
 * written.
 */
#include "gameplay/gameplay_screens_handler.h"

#include "ads/ad_initializer.h"
#include "gameplay/gameplay_rumble.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "shell/vant_application.h"

namespace gw {

void GameplayScreensHandler::OnStart() {
    Instance = this;
    Scene& scene = gameObject().scene();
    // Searched by name only when no link was set, and before the hiding below; a screen that is
    // not found is skipped.
    if (!PauseScreen) PauseScreen = scene.Find("PauseScreen");
    if (!GCScreen) GCScreen = scene.Find("GameCompleteScreen");
    if (!GFScreen) GFScreen = scene.Find("GameFailScreen");
    if (GCScreen) GCScreen->Hide();
    if (PauseScreen) PauseScreen->Hide();
    if (GFScreen) GFScreen->Hide();
}

void GameplayScreensHandler::RestartButtonPressed() {
    Time::SetTimeScale(1);
    VANTApplication::LoadLevel(std::string(VANTApplication::GameplayScene));
}

void GameplayScreensHandler::NextLevelButtonPressed() {
    int s = PlayerState::GetInt("SelectedLevel");
    int t = PlayerState::GetInt("TotalLevels");
    // With 10 levels, 8 moves on to 9, while 9 stays and the last level is played again.
    if (s < t - 1) PlayerState::SetInt("SelectedLevel", s + 1);
    RestartButtonPressed();
}

void GameplayScreensHandler::HomeButtonPressed() {
    Time::SetTimeScale(1);
    VANTApplication::LoadLevel(std::string(VANTApplication::LevelSelectionScene));
    AdInitializer::ShowBackToMainMenuScreenAdd();
}

void GameplayScreensHandler::LevelDidCompleted() {
    Time::SetTimeScale(0.01f);
    GameplayScreensHandler& h = *Instance;
    // Once per completion, however often the mission reports it.
    const GameObject *card = h.RandomCardScreen.get(), *complete = h.GCScreen.get();
    // Must run before either screen is shown, because their visibility is what marks a completion
    // already reported.
    if (!(card && card->shown()) && !(complete && complete->shown())) Rumble(RumbleCue::LevelComplete);
    if (h.GiveCardOnLevelComplete) {
        h.RandomCardScreen->Show();
    } else {
        ShowLevelCompleteScreen();
    }
}

void GameplayScreensHandler::ShowLevelCompleteScreen() {
    GameObject& screen = *Instance->GCScreen;
    // Repeated reports stop here, so the unlock and the ad happen once per showing.
    if (screen.shown()) return;
    int u = PlayerState::GetInt("UnlockedLevelsCount");
    int s = PlayerState::GetInt("SelectedLevel");
    int t = PlayerState::GetInt("TotalLevels");
    // Only the highest unlocked level unlocks another, and never past the last level.
    if (s + 1 == u && s + 1 < t) PlayerState::SetInt("UnlockedLevelsCount", u + 1);
    screen.Show();
    AdInitializer::ShowGameCompleteScreenAdd();
}

void GameplayScreensHandler::LevelDidFailed() {
    GameObject& screen = *Instance->GFScreen;
    if (screen.shown()) return;
    screen.Show();
    Time::SetTimeScale(0.01f);
    AdInitializer::ShowGameFaillScreenAdd();
}

// Second half of the card route: LevelDidCompleted showed the card instead of the complete screen,
// which follows now.
void GameplayScreensHandler::GiftDidGivenNonStatic() {
    log::Info("Gift Did Given Non Static");
    RandomCardScreen->Hide();
    ShowLevelCompleteScreen();
}

void GameplayScreensHandler::PauseButtonPressed() {
    // Set even if the pause screen is already up; only the screen and its ad are limited to the
    // first press.
    Time::SetTimeScale(0.01f);
    if (PauseScreen->shown()) return;
    PauseScreen->Show();
    AdInitializer::ShowGamePausedAdd();
}

void GameplayScreensHandler::ResumeButtonPressed() {
    Time::SetTimeScale(1);
    if (PauseScreen->shown()) PauseScreen->Hide();
}

REGISTER_COMPONENT(GameplayScreensHandler, PauseScreen, GCScreen, GFScreen, RandomCardScreen,
                   GiveCardOnLevelComplete);
REGISTER_METHODS(GameplayScreensHandler, PauseButtonPressed, ResumeButtonPressed, LevelDidCompletedNonStatic,
                 LevelDidFailedNonStatic, GiftDidGivenNonStatic, NextLevelButtonPressedNonStatic,
                 RestartButtonPressedNonStatic, HomeButtonPressedNonStatic);

}  // namespace gw
