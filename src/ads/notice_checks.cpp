/*
 * Polls one static flag of AdInitializer per component and frame, and turns a raised flag into one
 * dialog copy on screen. Because the flags are polled, it does not matter whether they are raised
 * before or after the scene starts.
 */
#include "ads/notice_checks.h"

#include "ads/ad_initializer.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

REGISTER_COMPONENT(UpdateDialogueShowTest, UpdateDialogue, UpdateDialogueInstance);
REGISTER_COMPONENT(PrivacyPolicyCheck, PrivacyDialogue, PrivacyDialogueInstance);
REGISTER_COMPONENT(InformationDialogueCheck, InformationDialogue, InformationDialogueInstance);

namespace {
// Takes the flag by reference and clears it before instantiating, so one raised flag opens one
// copy, even with several components watching it. The template link is followed only when the
// notice is due.
void OpenWhenDue(bool& due, const Link<GameObject>& dialog, Link<GameObject>& instance) {
    if (!due) return;
    due = false;
    GameObject& copy = Scene::Current().Instantiate(*dialog);
    // Templates are usually kept hidden in the scene; the copy is the dialog on screen.
    copy.Show();
    instance = &copy;
}
}  // namespace

void UpdateDialogueShowTest::OnFrame() {
    OpenWhenDue(AdInitializer::WillShowUpdateDialogueOnMainMenu, UpdateDialogue, UpdateDialogueInstance);
}

void PrivacyPolicyCheck::OnFrame() {
    OpenWhenDue(AdInitializer::WillShowPrivacyDialogue, PrivacyDialogue, PrivacyDialogueInstance);
}

void InformationDialogueCheck::OnFrame() {
    OpenWhenDue(AdInitializer::ShouldShowInformationDialogue, InformationDialogue,
                InformationDialogueInstance);
}

}  // namespace gw
