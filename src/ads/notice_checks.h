#pragma once
// Scene components that open a start-up notice once it is due: each watches its flag on the ad controller,
// clears it and instantiates its dialog template.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class UpdateDialogueShowTest : public Behaviour {
public:
    Link<GameObject> UpdateDialogue;
    Link<GameObject> UpdateDialogueInstance;
    void OnFrame() override;
};

class PrivacyPolicyCheck : public Behaviour {
public:
    Link<GameObject> PrivacyDialogue;
    Link<GameObject> PrivacyDialogueInstance;
    void OnFrame() override;
};

class InformationDialogueCheck : public Behaviour {
public:
    Link<GameObject> InformationDialogue;
    Link<GameObject> InformationDialogueInstance;
    void OnFrame() override;
};

}  // namespace gw
