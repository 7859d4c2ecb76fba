/*
 * Connects the main menu's buttons to scene loads, ad calls and web pages, and decides at start
 * whether the rate-us dialog opens. Buttons that lead to the store or the product screen save the
 * main menu's name in PlayerState before loading. MainMenuHandler separately waits for ad
 * initialization and then raises the game-start ad.
 */
#include "shell/main_menu.h"

#include "ads/ad_initializer.h"
#include "ads/vant_settings.h"
#include "platform/adsdk/silverkite.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/net/open_url.h"
#include "platform/storage/player_state.h"
#include "shell/vant_application.h"

namespace gw {

namespace {

// The publisher's page of apps in the store.
constexpr const char* kMoreAppsUrl = "https://play.google.com/store/apps/developer?id=Groundworks+Games";

}  // namespace

bool MainMenuButtons::RateUsDueOnVisit(int visit) {
    // The count before this visit is visit - 1; the dialog shows when that count is 1 or a multiple of 3.
    const int c = visit - 1;
    // The c >= 1 test keeps the first visit quiet, since 0 % 3 is also 0. Visits 2, 4, 7 and 10
    // give counts 1, 3, 6 and 9 and open the dialog; visit 3 gives 2 and does not.
    return c >= 1 && (c == 1 || c % 3 == 0);
}

void MainMenuButtons::OnStart() {
    // The lookup may find nothing as well, so later uses test the link again.
    if (!RateusDialogue) RateusDialogue = gameObject().scene().Find("RateUsDialogue");
    // Hidden first, so a dialog left visible in the scene does not appear on a visit when it is
    // not due.
    CloseRateUs();
    // The count is kept in VANTApplication and not in this component, so it carries over when the
    // menu scene is loaded again.
    const int c = VANTApplication::MainMenuDisplayCount;
    if (RateUsDueOnVisit(c + 1) && RateusDialogue) RateusDialogue->Show();
    VANTApplication::MainMenuDisplayCount = c + 1;
}

void MainMenuButtons::CloseRateUs() {
    if (RateusDialogue) RateusDialogue->Hide();
}

void MainMenuButtons::StartButtonPressed() {
    AdInitializer::ShowStartButtonPressAdd();
    VANTApplication::LoadLevel(std::string(VANTApplication::LevelSelectionScene));
}

void MainMenuButtons::StoreButtonPressed() {
    // Must be stored before the store opens: StoreSceneHandler::StoreBackPressed reads this key to
    // find its way back.
    PlayerState::SetString("StoreBackScene", std::string(VANTApplication::MainMenuScene));
    VANTApplication::LoadLevel(std::string(VANTApplication::StoreScene));
}

void MainMenuButtons::ProductsPurchaseButtonPressed() {
    PlayerState::SetString("ProductBackScene", std::string(VANTApplication::MainMenuScene));
    VANTApplication::LoadLevel(std::string(VANTApplication::ProductPurchaseScene));
}

void MainMenuButtons::ShowGameCompleteAd() {
    AdInitializer::ShowGameCompleteScreenAdd();
}

void MainMenuButtons::RateUsButtonClick() {
    AdInitializer::OpenStorePage();
}

void MainMenuButtons::PrivacyPolicyButtonPress() {
    // The address is read from the ad state at the press, so a value set after the menu started is
    // still used.
    OpenPage(AdInitializer::State().PrivacyDialogueURL, "privacy policy");
}

void MainMenuButtons::MoreAppsButtonClick() {
    OpenPage(kMoreAppsUrl, "more apps page");
}

void MainMenuButtons::MoreAppsSilverkiteButtonClick() {
    log::Info("Showing Silverkite more apps");
    adsdk::SilverkiteSdk::ShowMoreApps(adsdk::SilverkiteSdk::kDefaultLocation);
}

void MainMenuButtons::FBButtonClick() {
    OpenPage(VANTSettings::getFACEBOOK_PAGE_URL(), "Facebook page");
}
void MainMenuButtons::TwitterButtonClick() {
    OpenPage(VANTSettings::getTWITTER_PAGE_URL(), "Twitter page");
}
void MainMenuButtons::GPlusButtonClick() {
    OpenPage(VANTSettings::getGPLUS_PAGE_URL(), "Google+ page");
}

void MainMenuHandler::OnStart() {
    TestIconAdShow();
}

void MainMenuHandler::TestIconAdShow() {
    // Checks again after a delay of 1.0 until the ads are initialized. The successful pass returns
    // without another Invoke, so the polling stops and the ad moment is raised once per start of
    // the menu.
    if (AdInitializer::State().initialized) {
        AdInitializer::ShowGameStartedAdd();
        return;
    }
    Invoke(&MainMenuHandler::TestIconAdShow, 1.0);
}

void MainMenuHandler::LoadAdsTestSceneWithLoadingScreen() {
    VANTApplication::LoadLevel(std::string(VANTApplication::AdsTestScene));
}

REGISTER_COMPONENT(MainMenuButtons, RateusDialogue);
REGISTER_METHODS(MainMenuButtons, CloseRateUs, StartButtonPressed, StoreButtonPressed,
                 ProductsPurchaseButtonPressed, ShowGameCompleteAd, RateUsButtonClick,
                 PrivacyPolicyButtonPress, MoreAppsButtonClick, MoreAppsSilverkiteButtonClick, FBButtonClick,
                 TwitterButtonClick, GPlusButtonClick);
REGISTER_COMPONENT(MainMenuHandler);
REGISTER_METHODS(MainMenuHandler, TestIconAdShow, LoadAdsTestSceneWithLoadingScreen);

}  // namespace gw
