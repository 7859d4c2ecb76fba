/*
 * Decides whether the first-drive tutorial appears and when the player has followed one of its
 * driving hints. A TutorialDrivingStep checks its controls each frame, but acts only while the
 * manager is on its step and the hint is visible; it then reports to the manager, which moves the
 * tutorial on.
 */
#include "shell/tutorial_steps.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/storage/player_state.h"

namespace gw {

namespace {
// A thumb resting on the steering stick is not yet steering.
constexpr float kStickUsed = 0.2f;
}  // namespace

void FirstPlayOnly::OnCreate() {
    // For Level 0, an unlocked count of 0 or 1 is still a first play; 2 means a later level is
    // open and hides the object.
    const bool firstPlay = PlayerState::GetInt("SelectedLevel") == Level &&
                           PlayerState::GetInt("UnlockedLevelsCount") <= Level + 1;
    if (!firstPlay) gameObject().Hide();
}

// One control in use is enough, by pedal, key or stick.
bool TutorialDrivingStep::Used() const {
    for (DrivingControl c : Controls) {
        if (DrivingPedal::Value(c) > 0) return true;
        switch (c) {
            case DrivingControl::Throttle:
                if (Input::GetKey(Key::W) || Input::GetKey(Key::UpArrow)) return true;
                break;
            case DrivingControl::Brake:
                if (Input::GetKey(Key::S) || Input::GetKey(Key::DownArrow) || Input::GetKey(Key::Space))
                    return true;
                break;
            case DrivingControl::Handbrake:
                break;
            case DrivingControl::SteerLeft:
                if (Input::GetKey(Key::A) || Input::GetKey(Key::LeftArrow)) return true;
                if (SteeringStick::Value() < -kStickUsed) return true;
                break;
            case DrivingControl::SteerRight:
                if (Input::GetKey(Key::D) || Input::GetKey(Key::RightArrow)) return true;
                if (SteeringStick::Value() > kStickUsed) return true;
                break;
        }
    }
    return false;
}

void TutorialDrivingStep::OnFrame() {
    TutorialManager* m = Manager.get();
    if (!m || m->CurrentHelpToShowShownIndex != Step || Step >= m->Tutorial.count()) return;
    GameObject* hint = m->Tutorial[Step].HelpGO.get();
    if (!hint || !hint->shownInHierarchy()) return;
    const bool used = Used();
    // The time is not reset on release, so two presses of 0.2 seconds reach a HoldSeconds of 0.4.
    if (used) held_ += Time::unscaledDeltaTime();
    // A tap is what "Tap to steer" and "Press to brake" ask for: the press and its release complete the step.
    const bool tapped = TapCompletes && pressed_ && !used;
    // Updated only after the tap test, which needs the previous frame's state to notice a release.
    pressed_ = used;
    if (held_ < HoldSeconds && !tapped) return;
    m->TutorialHelpDidCompleted(Step);
    // Stops further frames from reporting the same step again.
    SetEnabled(false);
}

REGISTER_COMPONENT(FirstPlayOnly, Level);
REGISTER_COMPONENT(TutorialDrivingStep, Manager, Step, Controls, HoldSeconds, TapCompletes);

}  // namespace gw
