#pragma once
// The once-per-run check whether a daily reward is due, opening the dialogue when it is (or always, when the
// settings say so).
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class DailyRewardsHandler : public Behaviour {
public:
    Link<GameObject> DailyRewardDialoguePrefab;

    void OnStart() override;
    void ShowDailyRewardScreen();

    GameObject* dialogue() const { return DailyRewardDialogueInstance.get(); }
    // The check runs once per run; tests start a new run here.
    static void ResetProcessState() { checkDone_ = false; }

private:
    Link<GameObject> DailyRewardDialogueInstance;
    int NextDailyRewardToShowIndex = -1;
    float HoursToCheckBeforeNextReward = 0;

    static inline bool checkDone_ = false;
};

}  // namespace gw
