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

    void PauseButtonPressed();
    void ResumeButtonPressed();
};

}  // namespace gw
