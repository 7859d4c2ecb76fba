#pragma once
// The main menu's buttons (play, store, garage, rating, links) with the rate-us schedule of visits, and
// the game-start ad moment raised once the ad networks are ready.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class MainMenuButtons : public Behaviour {
public:
    Link<GameObject> RateusDialogue;  // found by the name "RateUsDialogue" when not set

    void OnStart() override;
    void CloseRateUs();
    void StartButtonPressed();
    void StoreButtonPressed();
    void ProductsPurchaseButtonPressed();
    void ShowGameCompleteAd();
    void RateUsButtonClick();
    void PrivacyPolicyButtonPress();
    void MoreAppsButtonClick();
    void MoreAppsSilverkiteButtonClick();
    void FBButtonClick();
    void TwitterButtonClick();
    void GPlusButtonClick();

    // Whether the rate-us dialog opens on this visit of the run (the first visit is 1).
    static bool RateUsDueOnVisit(int visit);
};

class MainMenuHandler : public Behaviour {
public:
    void OnStart() override;
    void TestIconAdShow();
    void LoadAdsTestSceneWithLoadingScreen();
};

}  // namespace gw
