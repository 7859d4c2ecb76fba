#pragma once
// The pause, level-complete and level-fail screens of the gameplay scene and the ways out of it
// (restart, next level, home). The registered handler is reached through Instance.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class GameplayScreensHandler : public Behaviour {
public:
    Link<GameObject> PauseScreen;
    Link<GameObject> GCScreen;
    Link<GameObject> GFScreen;
    Link<GameObject> RandomCardScreen;
    static inline Link<GameplayScreensHandler> Instance;
    bool GiveCardOnLevelComplete = false;

    void OnStart() override;

    static void RestartButtonPressed();
    static void NextLevelButtonPressed();
    static void HomeButtonPressed();
    static void LevelDidCompleted();
    static void ShowLevelCompleteScreen();
    static void LevelDidFailed();

    void PauseButtonPressed();
    void ResumeButtonPressed();
    void LevelDidCompletedNonStatic() { LevelDidCompleted(); }
    void LevelDidFailedNonStatic() { LevelDidFailed(); }
    void GiftDidGivenNonStatic();
    // Bindable twins of the scene changes, for the screens' own buttons.
    void NextLevelButtonPressedNonStatic() { NextLevelButtonPressed(); }
    void RestartButtonPressedNonStatic() { RestartButtonPressed(); }
    void HomeButtonPressedNonStatic() { HomeButtonPressed(); }
};

}  // namespace gw
