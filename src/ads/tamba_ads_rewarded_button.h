#pragma once
// A debug-style button drawn in the overlay pass that plays the rewarded video.
#include <string>

#include "platform/core/behaviour.h"

namespace gw {

class TambaAdsRewardedButton : public Behaviour {
public:
    std::string zoneId;  // empty: the network's default placement
    int rewardQty = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // One immediate-mode drawing pass.
    void OnGUI();

private:
    int drawer_ = 0;
};

}  // namespace gw
