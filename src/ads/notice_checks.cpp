#include "ads/notice_checks.h"

#include "ads/ad_initializer.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"

namespace gw {

REGISTER_COMPONENT(UpdateDialogueShowTest, UpdateDialogue, UpdateDialogueInstance);
REGISTER_COMPONENT(PrivacyPolicyCheck, PrivacyDialogue, PrivacyDialogueInstance);
REGISTER_COMPONENT(InformationDialogueCheck, InformationDialogue, InformationDialogueInstance);

namespace {
bool OpenWhenDue(bool& due, const Link<GameObject>& dialog, Link<GameObject>& instance) {
    if (!due) return false;
    due = false;
    GameObject& copy = Scene::Current().Instantiate(*dialog);
    // Templates are usually kept hidden in the scene; the copy is the dialog on screen.
    copy.Show();
    instance = &copy;
    return true;
}
}  // namespace

void UpdateDialogueShowTest::OnFrame() {
    OpenWhenDue(AdInitializer::State().WillShowUpdateDialogueOnMainMenu, UpdateDialogue, UpdateDialogueInstance);
}

void PrivacyPolicyCheck::OnFrame() {
    // Once per installation, counted when the player has it in front of them.
    if (OpenWhenDue(AdInitializer::State().WillShowPrivacyDialogue, PrivacyDialogue, PrivacyDialogueInstance))
        PlayerState::SetInt("PrivacyPolicy", 1);
}

void InformationDialogueCheck::OnFrame() {
    OpenWhenDue(AdInitializer::State().ShouldShowInformationDialogue, InformationDialogue,
                InformationDialogueInstance);
}

}  // namespace gw
