#pragma once
// The first-play tutorial of the driving controls: a step completes once the player has done what its hint
// says with the control it points at (finger on the pedal or the matching keys): held for HoldSeconds, or,
// unless the hint asks for a hold, tapped (pressed and let go sooner). The tutorial only runs while the first level has never been completed.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/vehicle/driving_controls.h"
#include "shell/tutorial_manager.h"

namespace gw {

// Hides its object at creation unless SelectedLevel is Level and no later level is unlocked yet.
class FirstPlayOnly : public Behaviour {
public:
    int Level = 0;
    void OnCreate() override;
};

class TutorialDrivingStep : public Behaviour {
public:
    Link<TutorialManager> Manager;
    int Step = 0;
    Array<DrivingControl> Controls;
    float HoldSeconds = 0.4f;  // unscaled, so a slowed game does not stretch it
    bool TapCompletes = true;  // off for a hint that asks for a hold

    void OnFrame() override;
    float held() const { return held_; }

private:
    bool Used() const;
    float held_ = 0;
    bool pressed_ = false;
};

}  // namespace gw
