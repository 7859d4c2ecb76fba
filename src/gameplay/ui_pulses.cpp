/*
 * Runs three independent effects. FadeInOutAdvanced alternates its two steps through delayed
 * calls, FadeInOut moves alpha every frame in the direction its two flags give, and ScaleUpDown
 * works out its scale from the clock, so its pulse does not drift with the frame rate.
 */
#include "gameplay/ui_pulses.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

void FadeInOutAdvanced::OnStart() {
    Invoke(&FadeInOutAdvanced::FadeInOut, StartDelay);
    Canvas_Group = gameObject().GetComponent<CanvasGroup>();
    Fade = gameObject().GetComponent<HDK_UIFade>();
}

void FadeInOutAdvanced::FadeInOut() {
    Fade->FadeIn();
    Invoke(&FadeInOutAdvanced::FadeOutIn, VisibleDuration);
}

void FadeInOutAdvanced::FadeOutIn() {
    Fade->FadeOut();
    // Counted at the end of a cycle, so the first one always runs: a Count of 0 or 1 gives one
    // cycle, 3 gives three.
    ++currentCount;
    if (currentCount < Count) {
        Invoke(&FadeInOutAdvanced::FadeInOut, FadeDuration);
    } else if (SelfDestructAfter) {
        gameObject().scene().Destroy(&gameObject(), FadeDuration);
    }
}

void FadeInOut::OnStart() {
    Canvas_Group = gameObject().GetComponent<CanvasGroup>();
    TextIn = false;
    TextOut = true;
}

void FadeInOut::OnFrame() {
    CanvasGroup& group = *Canvas_Group;
    // At the default TimeScale of 0.5 a full fade takes 2 seconds.
    float step = Time::deltaTime() * TimeScale;
    if (TextIn) {
        group.alpha += step;
        if (group.alpha >= 1.0f) {
            TextIn = false;
            TextOut = true;
        }
    }
    if (TextOut) {
        group.alpha -= step;
        if (group.alpha <= 0.0f) {
            TextIn = true;
            TextOut = false;
        }
    }
}

void FadeInOut::FadeIn() {
    TextIn = true;
    TextOut = false;
}

void FadeInOut::FadeOut() {
    TextIn = false;
    TextOut = true;
}

float PingPong(float t, float length) {
    // A zero length would divide by zero; the pulse is then flat.
    if (!(length > 0)) return 0;
    // With length 0.3 the period is 0.6: t = 0.2 gives 0.2, and t = 0.5 gives 0.3 - 0.2 = 0.1. The
    // floor keeps r within one period for negative t too.
    float period = 2 * length;
    float r = t - std::floor(t / period) * period;
    return length - std::fabs(r - length);
}

void ScaleUpDown::OnFrame() {
    scalingTime = static_cast<float>(Time::time()) * scalingSpeed;
    float s = targetScale + PingPong(scalingTime, length);
    transform().SetLocalScale({s, s, s});
}

REGISTER_COMPONENT(FadeInOutAdvanced, StartDelay, VisibleDuration, FadeDuration, SelfDestructAfter, Count);
REGISTER_METHODS(FadeInOutAdvanced, FadeInOut, FadeOutIn);
REGISTER_COMPONENT(FadeInOut, TimeScale);
REGISTER_METHODS(FadeInOut, FadeIn, FadeOut);
REGISTER_COMPONENT(ScaleUpDown, length, scalingSpeed, targetScale);

}  // namespace gw
