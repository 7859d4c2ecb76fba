#include "gameplay/gameplay_screens_handler.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "shell/vant_application.h"

namespace gw {

void GameplayScreensHandler::OnStart() {
    Instance = this;
    Scene& scene = gameObject().scene();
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
    if (s < t - 1) PlayerState::SetInt("SelectedLevel", s + 1);
    RestartButtonPressed();
}

void GameplayScreensHandler::HomeButtonPressed() {
    Time::SetTimeScale(1);
    VANTApplication::LoadLevel(std::string(VANTApplication::LevelSelectionScene));
}

void GameplayScreensHandler::PauseButtonPressed() {
    Time::SetTimeScale(0.01f);
    if (PauseScreen->shown()) return;
    PauseScreen->Show();
}

void GameplayScreensHandler::ResumeButtonPressed() {
    Time::SetTimeScale(1);
    if (PauseScreen->shown()) PauseScreen->Hide();
}

REGISTER_COMPONENT(GameplayScreensHandler, PauseScreen, GCScreen, GFScreen, RandomCardScreen,
                   GiveCardOnLevelComplete);
REGISTER_METHODS(GameplayScreensHandler, PauseButtonPressed, ResumeButtonPressed);

}  // namespace gw
