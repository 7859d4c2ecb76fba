#pragma once
// The handlers on the three start-up notice dialogs: they fill in the text and close the dialog.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"

namespace gw {

class UpdateDialogueHandler : public Behaviour {
public:
    Link<Text> UpdateText;
    void OnStart() override;
    void UpdateButtonPress();
    void NotNowButtonPressed();
    void Done();
};

class PrivacyPolicyHandler : public Behaviour {
public:
    Link<gw::Text> Text;
    void OnStart() override;
    void PrivacyButtonPress();
    void Done();
};

class InformationDialogueHandler : public Behaviour {
public:
    Link<gw::Text> Text;
    void OnStart() override;
    void DoneInformation();
};

}  // namespace gw
