#pragma once
// One day's cell of the daily-reward ladder.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gw {

class DailyRewardUI : public Behaviour {
public:
    Link<Text> Heading;
    Link<Text> Name;
    Link<Text> Ammount;
    Link<Image> Icon;
    Link<GameObject> Claimed;

    // The due rung: "Today" in yellow, the glow behind it and a shine over its parts.
    void MarkAsClaim(GameObject* Glow);
    static void AddShine(GameObject& obj);
    void MarkAsAlreadyClaimed() {}
    void MarkAsToClaimInFuture() {}
};

}  // namespace gw
