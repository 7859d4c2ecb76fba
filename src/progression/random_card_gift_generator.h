#pragma once
// Face-down cards after a level: picking one draws a product, coins or diamonds from the tier of the
// played level (later levels, later tiers).
#include <cstdint>
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/reflect.h"
#include "platform/ui/text.h"

namespace gw {

struct RandomCardTier {
    Array<int32_t> ProductIds;
    Array<int32_t> Diamonds;
    Array<int32_t> Coins;
    int32_t TierId = 0;
    bool GiveProduct = true;
    bool GiveCoins = true;
    bool GiveDiamonds = true;

    void Init() {}
    // Draws and credits one gift of the enabled kinds; the message says what was given.
    std::string GiveRandomGift();
};

REGISTER_RECORD(RandomCardTier, ProductIds, Diamonds, Coins, TierId, GiveProduct, GiveCoins, GiveDiamonds)

class RandomCardGiftGenerator : public Behaviour {
public:
    Link<Text> CardResultShowText;
    Array<Link<GameObject>> Buttons;
    bool HideButtonsOnGiftGive = true;
    Array<RandomCardTier> Tiers;
    Link<GameObject> MessageReceiverAfterGift;
    std::string Message;
    Link<GameObject> DoneButton;

    void OnStart() override;
    void GiveRandomGiftWithSelectedLevel();
    void GiveRandomGiftFromTier(int t);
    void GiftMessage();
    int GetTotalTiersCount() const { return Tiers.count(); }

    // (selected ÷ levels) × tiers in single precision, truncated; out_of_range when that is no number.
    static int TierFor(int selectedLevel, int totalLevels, int tiers);
};

}  // namespace gw
