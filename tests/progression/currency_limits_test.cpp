// Every credit and debit of coins, diamonds and product counts, at the edge of the 32-bit range: the
// balance stops at the range's end (never wrapping to the other sign) and the log says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "ads/ad_initializer.h"
#include "platform/core/log.h"
#include "progression/daily_reward.h"
#include "progression/random_card_gift_generator.h"
#include "progression_fixture.h"
#include "shell/purchase_feedback.h"

namespace gw::test {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class CurrencyLimitsTest : public ProgressionTest {};

// Each row stores a starting balance, runs one real credit or debit, then checks both the stored
// result and the log line. The amounts would all carry the balance past the range, so plain 32-bit
// addition could not give the expected value.
TEST_F(CurrencyLimitsTest, EveryCreditAndDebitStopsAtTheRangeAndSaysSo) {
    struct Case {
        const char* what;
        const char* key;
        std::int32_t before;
        std::function<void()> act;
        std::int32_t after;
    };
    // Both amounts are filled in, so the type alone decides which balance is credited.
    const auto reward = [](RewardType type, int amount) {
        DailyReward r;
        r.Reward = type;
        r.CoinsToGive = amount;
        r.DiamondsToGive = amount;
        r.GiveReward();
    };
    // One-element amount lists leave the random pick a single outcome, so a case can name its
    // exact result.
    const auto gift = [](bool coins, int amount) {
        RandomCardTier t;
        t.GiveProduct = false;
        t.GiveCoins = coins;
        t.GiveDiamonds = !coins;
        t.Coins = Array<int32_t>{amount};
        t.Diamonds = Array<int32_t>{amount};
        t.GiveRandomGift();
    };
    // Designer data may hold a negative price; paying it is a credit.
    const auto buy = [](bool coins, int price, bool consumable = false, int amount = 1) {
        // The price goes to the currency in use and the other stays 0. Id 9 ties the bought units
        // to the key Product9 in the table.
        ProductInfo p = MakeProduct(9, "Odd Crate", consumable, coins ? price : 0, coins ? 0 : price, amount);
        p.PurchaseWithCoins = coins;
        p.PurchaseWithDiamonds = !coins;
        p.Init();
        EXPECT_TRUE(coins ? p.TryPurchaseWithCoins() : p.TryPurchaseWithDiamonds());
    };
    // The first row would reach 2147483700 and stops at 2147483647. The kMin price is the extreme
    // one: its negation, 2147483648, does not itself fit in 32 bits.
    const Case cases[] = {
        {"daily coin reward", "TotalCoins", 2147483600, [&] { reward(RewardType::Coins, 100); }, kMax},
        {"daily diamond reward", "TotalDiamonds", kMax - 1, [&] { reward(RewardType::Diamonds, 5); }, kMax},
        {"coin gift", "TotalCoins", kMax - 10, [&] { gift(true, 200); }, kMax},
        {"diamond gift", "TotalDiamonds", kMax, [&] { gift(false, 1); }, kMax},
        {"rewarded video", "TotalCoins", kMax - 5, [] { AdInitializer::PurchaseCoinsVideoPlay(); }, kMax},
        {"coin purchase at a negative price", "TotalCoins", kMax - 1, [&] { buy(true, -100); }, kMax},
        {"diamond purchase at a negative price", "TotalDiamonds", kMax, [&] { buy(false, kMin); }, kMax},
        {"units of a consumable", "Product9", kMax - 2, [&] { buy(true, 1, true, 4); }, kMax},
        {"negative units of a consumable", "Product9", kMin + 1, [&] { buy(true, 1, true, -4); }, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both wallets get 10 first, enough for the consumables' price of 1. The case's own key is
        // written last because it may be one of those two.
        PlayerState::SetShared(nullptr);
        PlayerState::SetInt("TotalCoins", 10);
        PlayerState::SetInt("TotalDiamonds", 10);
        PlayerState::SetInt(c.key, c.before);
        LogCapture log;
        c.act();
        EXPECT_EQ(PlayerState::GetInt(c.key), c.after);
        // The space after the number makes the whole starting balance match, not just its leading
        // digits.
        EXPECT_TRUE(log.ContainsPart(std::string(c.key) + " " + std::to_string(c.before) + " "));
        EXPECT_TRUE(log.ContainsPart("is outside the 32-bit range; kept at " + std::to_string(c.after)));
    }
}

// The shortfall shown before a purchase is a difference of two balances, which an int cannot always hold.
TEST_F(CurrencyLimitsTest, TheShortfallOfADeepDebtIsShownWhole) {
    // The balance comes first and the price second: 2147483647 - (-2147483648) is 4294967295,
    // which needs a wider type than int.
    EXPECT_EQ(PurchaseFeedback::ShortfallText(kMin, kMax, "coins"),
              "Not enough coins: you need 4294967295 more.");
    EXPECT_EQ(PurchaseFeedback::ShortfallText(-5, 10, "coins"), "Not enough coins: you need 15 more.");
}

}  // namespace
}  // namespace gw
