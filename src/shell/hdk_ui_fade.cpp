#include "shell/hdk_ui_fade.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace gw {

void HDK_UIFade::FadeIn() {
    TextIn = true;
    TextOut = false;
}

void HDK_UIFade::FadeOut() {
    TextIn = false;
    TextOut = true;
}

void HDK_UIFade::OnStart() { Canvas_Group = gameObject().GetComponent<CanvasGroup>(); }

void HDK_UIFade::OnFrame() {
    // The flags stay set after the fade is over; the canvas group clamps alpha to [0, 1].
    if (TextIn) Canvas_Group->alpha += 1.5f * Time::deltaTime();
    if (TextOut) Canvas_Group->alpha -= 1.5f * Time::deltaTime();
}

REGISTER_COMPONENT(HDK_UIFade, TextIn, TextOut);
REGISTER_METHODS(HDK_UIFade, FadeIn, FadeOut);

}  // namespace gw
