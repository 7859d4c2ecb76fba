/*
 * Fills each notice with its text from the shared ad state when the dialog starts, and routes its
 * buttons to one closing step. A button that opens an address does so first and then closes
 * through Done, while the others only close. Closing destroys the object the handler itself sits
 * on, so it has to be the last thing a button method does.
 */
#include "ads/notice_dialogs.h"

#include "ads/ad_initializer.h"
#include "ads/advertisement_handler.h"
#include "ads/vant_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/net/open_url.h"

namespace gw {

REGISTER_COMPONENT(UpdateDialogueHandler, UpdateText);
REGISTER_METHODS(UpdateDialogueHandler, UpdateButtonPress, NotNowButtonPressed, Done);
REGISTER_COMPONENT(PrivacyPolicyHandler, Text);
REGISTER_METHODS(PrivacyPolicyHandler, PrivacyButtonPress, Done);
REGISTER_COMPONENT(InformationDialogueHandler, Text);
REGISTER_METHODS(InformationDialogueHandler, DoneInformation);

namespace {
// Sets the time scale to 1 whatever it was before, so a game held at 0 behind the notice runs
// again.
void Close(Behaviour& dialog) {
    Time::SetTimeScale(1);
    Scene::Current().Destroy(&dialog.gameObject());
}
}  // namespace

void UpdateDialogueHandler::OnStart() {
    UpdateText->SetText(AdInitializer::State().UpdateDialogueText);
}

void UpdateDialogueHandler::UpdateButtonPress() {
    // The app's own store page, as the rate-us button opens it.
    const std::string package = VANTSettings::getANDROID_PACKAGE();
    // The package name is joined to the address as it stands, so one that fails the check is only
    // logged; the dialog closes either way.
    if (AdvertisementHandler::IsSafePackageName(package))
        OpenUrl("market://details?id=" + package);
    else
        log::Error("Cannot open the store page: the package identifier is not usable in an address");
    Done();
}

void UpdateDialogueHandler::NotNowButtonPressed() {
    Done();
}
void UpdateDialogueHandler::Done() {
    Close(*this);
}

void PrivacyPolicyHandler::OnStart() {
    Text->SetText(AdInitializer::State().PrivacyDialogueText);
}

void PrivacyPolicyHandler::PrivacyButtonPress() {
    OpenUrl(AdInitializer::State().PrivacyDialogueURL);  // refuses anything but http, https and market
    Done();
}

void PrivacyPolicyHandler::Done() {
    Close(*this);
}

void InformationDialogueHandler::OnStart() {
    Text->SetText(AdInitializer::State().InformationDialogueText);
}
void InformationDialogueHandler::DoneInformation() {
    Close(*this);
}

}  // namespace gw
