#pragma once
// The back key in gameplay: opens the exit dialog, or closes it when it is open. At start it hides the
// banner ad and announces the start of gameplay to the ad policy.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class GamePlaySceneBackHandler : public Behaviour {
public:
    Link<GameObject> ExitDialogue;  // the dialog template, waiting under a hidden holder

    void OnStart() override;
    void OnFrame() override;

    GameObject* exitDialogueInstance() const { return ExitDialogueInstance.get(); }

private:
    Link<GameObject> ExitDialogueInstance;
};

}  // namespace gw
