#pragma once
// The exit dialogs of the main menu and of gameplay (one template, prefabs/ExitDialog.json, with the
// scene's handler added by the scene) and the main menu's back key that opens and closes its dialog.
// An open dialog holds the game nearly frozen (time scale 0.01) until it closes; closing gives back the
// time scale it found, so a dialog opened over the pause screen leaves the game paused.
#include <optional>
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

// What both exit dialogs share: slowing the game while open and giving the time back on closing.
class ExitDialogTime : public Behaviour {
public:
    // Destroys the dialog; the time scale goes back to what it was before the dialog slowed it.
    void Close();

protected:
    void SlowTheGame();

private:
    std::optional<float> timeScaleFound_;  // unset until the dialog's start has slowed the game
};

// On the main menu's exit dialog: yes quits the game, no closes the dialog.
class ExitButtonMainMenuHandler : public ExitDialogTime {
public:
    void OnStart() override;
    void ExitGameplayNoPressed();
    void ExitGameplayYesPressed();
};

// On the gameplay exit dialog: yes leaves for the main menu, no closes the dialog.
class ExitButtonGameplayHandler : public ExitDialogTime {
public:
    std::string GameplayExitSceneName;  // set at start from the gameplay settings

    void OnStart() override;
    void ExitGameplayNoPressed();
    void ExitGameplayYesPressed();
};

// Main menu: the back key toggles the exit dialog; the menu's exit button opens it. With one of Panels
// open (the menu's own pop-ups) the back key closes that panel instead, as a phone's back key does.
class MainMenuBackHandler : public Behaviour {
public:
    Link<GameObject> ExitDialogue;  // the dialog template (a hidden object of the scene)
    Array<Link<GameObject>> Panels;

    void OnFrame() override;
    void GameExitButtonPressed();
    GameObject* exitDialogueInstance() const { return ExitDialogueInstance.get(); }

private:
    Link<GameObject> ExitDialogueInstance;
};

// A shown copy of a dialog template, as a root object of the template's scene. Null (logged) without a
// template.
GameObject* InstantiateDialog(const Link<GameObject>& dialogTemplate);

// The back key's second press: closes the open copy (the time scale it found comes back) and forgets it.
// False when none is open.
bool CloseOpenDialog(Link<GameObject>& instance);

}  // namespace gw
