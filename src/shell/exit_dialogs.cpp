/*
 * Opens exit dialogs from a template, slows the game while one is up, and carries out the player's
 * yes or no. A dialog's OnStart saves the current time scale through SlowTheGame, and Close puts
 * it back before destroying the object. MainMenuBackHandler keeps a link to the copy it opened so
 * that the back key can close it again.
 */
#include "shell/exit_dialogs.h"

#include "ads/ad_initializer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "settings/vant_gameplay_settings.h"
#include "shell/settings_screen.h"
#include "shell/vant_application.h"

namespace gw {

// Call this once per dialog: a second call would save 0.01 as the found scale, and Close would
// then leave the game slow.
void ExitDialogTime::SlowTheGame() {
    timeScaleFound_ = Time::timeScale();
    Time::SetTimeScale(0.01f);
}

void ExitDialogTime::Close() {
    // Still empty if the dialog closes before its OnStart has run; the time scale was not changed
    // then and is left alone.
    if (timeScaleFound_) Time::SetTimeScale(*timeScaleFound_);
    gameObject().scene().Destroy(&gameObject());
}

GameObject* InstantiateDialog(const Link<GameObject>& dialogTemplate) {
    GameObject* original = dialogTemplate.get();
    if (!original) {
        log::Error("No exit dialogue template set");
        return nullptr;
    }
    // Templates wait under a hidden holder; the open dialog is a root of its own, so its path
    // ("MainMenuExitDialog/Panel/YesButton") names the live copy and never the template.
    GameObject& copy = original->scene().Instantiate(*original, nullptr);
    copy.Show();
    return &copy;
}

bool CloseOpenDialog(Link<GameObject>& instance) {
    GameObject* open = instance.get();
    if (!open) return false;
    // The dialog's own Close restores the time scale. A bare Destroy would leave the game at 0.01,
    // so it is kept for copies without an ExitDialogTime.
    if (auto* dialog = open->GetComponent<ExitDialogTime>())
        dialog->Close();
    else
        open->scene().Destroy(open);
    instance = nullptr;
    log::Info("Destroy Exit Dialogue");
    return true;
}

void ExitButtonMainMenuHandler::OnStart() {
    SlowTheGame();
    AdInitializer::ShowMainMenuExitDialogueAdd();
    log::Info("Exit Dialogue");
}

void ExitButtonMainMenuHandler::ExitGameplayNoPressed() {
    Close();
}

void ExitButtonMainMenuHandler::ExitGameplayYesPressed() {
    Time::SetTimeScale(1);
    log::Info("Quting Application");
    Engine::Get().RequestQuit();
}

void ExitButtonGameplayHandler::OnStart() {
    SlowTheGame();
    AdInitializer::ShowGameplayExitDialogueAdd();
    GameplayExitSceneName = VANTGameplaySettings::getMAIN_MENU_NAME();
}

void ExitButtonGameplayHandler::ExitGameplayNoPressed() {
    Close();
}

void ExitButtonGameplayHandler::ExitGameplayYesPressed() {
    // Uses normal speed and not the saved scale. If the dialog was opened over a paused game, the
    // saved value would carry the pause into the scene change.
    Time::SetTimeScale(1);
    VANTApplication::LoadLevel(GameplayExitSceneName);
    AdInitializer::ShowBackToMainMenuScreenAdd();
}

void MainMenuBackHandler::OnFrame() {
    if (!Input::GetKeyDown(Key::Escape)) return;
    log::Info("Escape Button Pressed");
    // The order decides what one press does: settings first, then the open dialog, then a panel,
    // and a new exit dialog only when none of these took it.
    if (SettingsScreen::CloseOpen(gameObject().scene())) return;
    if (CloseOpenDialog(ExitDialogueInstance)) return;
    for (const auto& panel : Panels)
        if (GameObject* p = panel.get(); p && p->shownInHierarchy()) {
            // One panel closes per press, in the order of Panels. With two open, the third press
            // brings up the exit dialog.
            p->Hide();
            return;
        }
    GameExitButtonPressed();
}

void MainMenuBackHandler::GameExitButtonPressed() {
    log::Info("Instantiating Exit Dialogue");
    ExitDialogueInstance = InstantiateDialog(ExitDialogue);
}

REGISTER_COMPONENT(ExitButtonMainMenuHandler);
REGISTER_METHODS(ExitButtonMainMenuHandler, ExitGameplayNoPressed, ExitGameplayYesPressed);
REGISTER_COMPONENT(ExitButtonGameplayHandler, GameplayExitSceneName);
REGISTER_METHODS(ExitButtonGameplayHandler, ExitGameplayNoPressed, ExitGameplayYesPressed);
REGISTER_COMPONENT(MainMenuBackHandler, ExitDialogue, Panels);
REGISTER_METHODS(MainMenuBackHandler, GameExitButtonPressed);

}  // namespace gw
