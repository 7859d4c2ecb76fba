/*
 * Turns the back key and the on-screen back controls into scene changes or closed panels. Each
 * handler checks the key in its own OnFrame. The two simple handlers load their target directly
 * through BackKeyStep, while the store and product screens go through VANTApplication::LoadLevel.
 * The store depends on a scene name that the opening screen saved in PlayerState beforehand.
 */
#include "shell/back_handlers.h"

#include "ads/ad_initializer.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/storage/player_state.h"
#include "shell/vant_application.h"

namespace gw {

bool BackKeyStep(const std::string& sceneName) {
    if (!Input::GetKeyDown(Key::Escape)) return false;
    log::Info("selectionscene Back1 ");
    SceneManager::LoadScene(sceneName);
    log::Info("selectionscene Back 2");
    return true;
}

void BackHandler::OnStart() {
    AdInitializer::ShowBannerView();
}
void BackHandler::OnFrame() {
    BackKeyStep(BackSceneName);
}

void SelectionScreenBackHandler::OnStart() {
    AdInitializer::ShowBannerView();
    AdInitializer::ShowSelectionScreenEntredAd();
}
void SelectionScreenBackHandler::OnFrame() {
    BackKeyStep(MainMenuSceneName);
}

void StoreSceneHandler::StoreBackPressed() {
    std::string back = PlayerState::GetString("StoreBackScene");
    // An empty name would leave the player on the loading screen for good.
    if (back.empty()) {
        log::Error("No StoreBackScene stored; going back to MainMenu");
        back = std::string(VANTApplication::MainMenuScene);
    }
    VANTApplication::LoadLevel(back);
}

void StoreSceneHandler::OnStart() {
    // The store has no ad controller of its own; the event is the one the controller's StoreSceneEntred
    // sends.
    AdInitializer::LogNimboEvent("Store Scene");
}

void StoreSceneHandler::OnFrame() {
    if (Input::GetKeyDown(Key::Escape)) StoreBackPressed();
}

bool ProductSceneHandler::AnyPanelOpen() const {
    // Links that are unset or whose object is gone are skipped, and the first shown panel settles
    // the answer.
    for (const auto& link : storeObj)
        if (GameObject* panel = link.get(); panel && panel->shown()) return true;
    return false;
}

void ProductSceneHandler::OnFrame() {
    if (!Input::GetKeyDown(Key::Escape)) return;
    // Open panels use up the press, so leaving takes another one. With two panels open, the first
    // press hides both and the second loads BackSceneName.
    if (AnyPanelOpen())
        StoreBackPressed();
    else
        VANTApplication::LoadLevel(BackSceneName);
}

// Hides all shown panels in one pass and never changes the scene, despite sharing its name with
// the store's method.
void ProductSceneHandler::StoreBackPressed() {
    for (const auto& link : storeObj)
        if (GameObject* panel = link.get(); panel && panel->shown()) panel->Hide();
}

REGISTER_COMPONENT(BackHandler, BackSceneName);
REGISTER_COMPONENT(SelectionScreenBackHandler, MainMenuSceneName);
REGISTER_COMPONENT(StoreSceneHandler);
REGISTER_METHODS(StoreSceneHandler, StoreBackPressed);
REGISTER_COMPONENT(ProductSceneHandler, storeObj, BackSceneName);
REGISTER_METHODS(ProductSceneHandler, StoreBackPressed);

}  // namespace gw
