#pragma once
// The daily-reward dialogue: the ladder of day cells, the claimed marks, the due rung or the countdown to
// the next one, claim and close.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"
#include "progression/daily_reward.h"
#include "settings/product_info.h"

namespace gw {

class DailyRewardDialogueHandler : public Behaviour {
public:
    Array<ProductInfo> Products;
    Array<DailyReward> Rewards;
    Link<Text> TimeDisplay;
    Link<GameObject> Claim;
    Link<GameObject> NoClaim;
    Link<GameObject> ClaimObjectGlow;
    Link<GameObject> RewardCellPrefab;
    Link<GameObject> RewardCellsParent;

    void OnStart() override;
    void OnAfterFrame() override;
    void RefreshClaim();
    void ClaimDailyReward();
    void CloseButtonPressed();

    int currentRewardIndex() const { return CurrentDailyRewardToShowIndex; }
    // "HH:mm:ss" of a span, hours within the day.
    static std::string FormatCountdown(double remainingSeconds);

private:
    int CurrentDailyRewardToShowIndex = -100;
    float SecondsSinceLastLaunch = 0;
    float HoursToCheckBeforeNextReward = 0;
    // Double: a float loses whole frames of a long countdown once it passes a few hours.
    double SecondsElapsed = 0;
};

}  // namespace gw
