/*
 * Runs the tutorial as a chain of delayed calls. OnStart hides every step and schedules step 0;
 * each completion report hides the current hint and schedules the one after it.
 * CurrentHelpToShowShownIndex ties the calls together.
 */
#include "shell/tutorial_manager.h"

#include "platform/core/scene.h"

namespace gw {

namespace {

void SetShown(const Link<GameObject>& o, bool shown) {
    if (GameObject* g = o.get()) g->SetShown(shown);
}

}  // namespace

void TutorialManager::OnStart() {
    CurrentHelpToShowShownIndex = 0;
    SetShown(TutorialUIParent, true);
    for (const TutorialHelp& step : Tutorial) {
        SetShown(step.HelpGO, false);
        SetShown(step.GoOnCompletion, false);
        SetShown(step.ControlGO, false);
    }
    ScheduleHelpWithIndex(0);
}

void TutorialManager::ScheduleHelpWithIndex(int index) {
    if (index >= Tutorial.count()) return;
    // Set before the delayed call, because ShowHelp takes no argument and finds its step through
    // this index when the delay ends.
    CurrentHelpToShowShownIndex = index;
    Invoke(&TutorialManager::ShowHelp, Tutorial[index].Delay);
}

void TutorialManager::ShowHelp() {
    const TutorialHelp& step = Tutorial[CurrentHelpToShowShownIndex];
    SetShown(step.HelpGO, true);
    SetShown(step.ControlGO, true);
}

void TutorialManager::TutorialHelpDidCompleted(int index) {
    if (index == Tutorial.count() - 1) AllHelpDone();
    // With step 1 of four current, a report for step 0 or 2 is dropped here, so a hint is neither
    // replayed nor skipped.
    if (index != CurrentHelpToShowShownIndex || index < 0 || index >= Tutorial.count()) return;
    const TutorialHelp& step = Tutorial[index];
    SetShown(step.HelpGO, false);
    SetShown(step.GoOnCompletion, true);
    // After the last step the index equals the count, which ScheduleHelpWithIndex ignores.
    ScheduleHelpWithIndex(index + 1);
}

void TutorialManager::AllHelpDone() {
    if (GameObject* ui = TutorialUIParent.get()) ui->scene().Destroy(ui);
    for (const TutorialHelp& step : Tutorial) SetShown(step.ControlGO, true);
    gameObject().scene().Destroy(this);
}

REGISTER_COMPONENT(TutorialManager, Tutorial, CurrentHelpToShowShownIndex, TutorialUIParent);
REGISTER_METHODS(TutorialManager, ScheduleHelpWithIndex, ShowHelp, TutorialHelpDidCompleted, AllHelpDone,
                 CurrentHelpDidCompleted);

}  // namespace gw
