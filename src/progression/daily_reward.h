#pragma once
// One rung of the daily-reward ladder.
#include <cstdint>
#include <string>

#include "platform/core/reflect.h"
#include "progression/daily_reward_ui.h"
#include "settings/product_info.h"
#include "settings/reward_type.h"

namespace gw {

struct DailyReward {
    int32_t ProductIdToGive = 0;
    int32_t CoinsToGive = 0;
    int32_t DiamondsToGive = 0;
    RewardType Reward = RewardType::Coins;
    std::string Icon;  // sprite name
    Link<DailyRewardUI> UI;

    // Creates the rung's cell under parent from the template and fills it; info is the product of a
    // product reward, else null.
    void Init(const ProductInfo* info, int index, GameObject& parent, const GameObject& cellTemplate);
    // Credits the reward; the message is logged and returned.
    std::string GiveReward();
};

REGISTER_RECORD(DailyReward, ProductIdToGive, CoinsToGive, DiamondsToGive, Reward, Icon, UI)

}  // namespace gw
