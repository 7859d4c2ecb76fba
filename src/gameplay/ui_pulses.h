#pragma once
// Repeating fades of a UI panel and a pulsing scale, for hints and blinking arrows.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/canvas_group.h"
#include "shell/hdk_ui_fade.h"

namespace gw {

// Fades in after StartDelay, stays VisibleDuration, fades out; Count cycles, FadeDuration apart.
class FadeInOutAdvanced : public Behaviour {
public:
    float StartDelay = 1;
    float VisibleDuration = 2;
    float FadeDuration = 1;
    bool SelfDestructAfter = false;
    int Count = 0;

    void FadeInOut();
    void FadeOutIn();
    int cyclesDone() const { return currentCount; }

    void OnStart() override;

private:
    Link<CanvasGroup> Canvas_Group;
    Link<HDK_UIFade> Fade;
    int currentCount = 0;
};

// A continuous pulse of the canvas group's alpha, TimeScale alpha per second.
class FadeInOut : public Behaviour {
public:
    float TimeScale = 0.5f;

    void FadeIn();
    void FadeOut();

    void OnStart() override;
    void OnFrame() override;

private:
    bool TextIn = false;
    bool TextOut = false;
    Link<CanvasGroup> Canvas_Group;
};

// Scale pulsing between targetScale and targetScale + length, driven by the game clock.
class ScaleUpDown : public Behaviour {
public:
    float length = 0.3f;
    float scalingSpeed = 0.3f;
    float targetScale = 1;

    void OnFrame() override;

private:
    float scalingTime = 0;
};

// The triangle wave rising from 0 to length and back as t grows by 2 * length.
float PingPong(float t, float length);

}  // namespace gw
