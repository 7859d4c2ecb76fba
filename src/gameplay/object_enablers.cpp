/*
 * Three small components show or hide lists of linked objects: one tests its condition after each
 * frame, one sets a timer at start, and one acts on being enabled.
 */
#include "gameplay/object_enablers.h"

#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

void EnableWhenAllEnable::OnAfterFrame() {
    // Starting from true means that an empty list, or one with only unset links, counts as all
    // shown.
    bool all = true;
    for (const auto& o : ToCheck)
        if (o) all = all && o->shown();
    if (!all) return;
    for (const auto& o : ToEnable)
        if (o) o->Show();
    // Without this the component stays and shows the targets again after each frame in which the
    // condition holds, even if something else hid them.
    if (SelfDestructAfter) gameObject().scene().Destroy(&gameObject());
}

void EnableAfterDelay::OnStart() { Invoke(&EnableAfterDelay::Enable, Delay); }

void EnableAfterDelay::Enable() {
    for (const auto& o : Objects)
        if (o) o->Show();
}

void DisableOnEnable::OnEnable() {
    // Every entry is required: an unset one fails the call there.
    for (const auto& o : ToDisable) o->Hide();
}

REGISTER_COMPONENT(EnableWhenAllEnable, ToCheck, ToEnable, SelfDestructAfter);
REGISTER_COMPONENT(EnableAfterDelay, Objects, Delay);
REGISTER_METHODS(EnableAfterDelay, Enable);
REGISTER_COMPONENT(DisableOnEnable, ToDisable);

}  // namespace gw
