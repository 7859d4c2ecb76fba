#pragma once
// A step-by-step tutorial: one hint at a time, each after its delay; completing a step (reported by the
// control it teaches) hides its hint and schedules the next. After the last step the tutorial's UI goes
// and every taught control stays shown.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/reflect.h"

namespace gw {

struct TutorialHelp {
    Link<GameObject> HelpGO;
    Link<GameObject> ControlGO;       // optional
    Link<GameObject> GoOnCompletion;  // optional
    float Delay = 0;
};
REGISTER_RECORD(TutorialHelp, HelpGO, ControlGO, GoOnCompletion, Delay)

class TutorialManager : public Behaviour {
public:
    Array<TutorialHelp> Tutorial;
    int CurrentHelpToShowShownIndex = 0;
    Link<GameObject> TutorialUIParent;

    void OnStart() override;
    void ScheduleHelpWithIndex(int index);
    void ShowHelp();
    void TutorialHelpDidCompleted(int index);
    void AllHelpDone();
    // For a control bound in the scene: completes the step on screen.
    void CurrentHelpDidCompleted() { TutorialHelpDidCompleted(CurrentHelpToShowShownIndex); }
};

}  // namespace gw
