/*
 * Checks how an amount is added to a 32-bit balance: a sum that leaves the range is kept at the
 * nearer end instead of wrapping. The first test calls the bare sum and reads the log line it
 * leaves. The second sends credits and debits through the stored player state and reads the result
 * back.
 */
#include "settings/balance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"

namespace gw {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(Balance, SumsStopAtTheRangeEndsAndSaySo) {
    struct Case {
        std::int32_t value;
        std::int64_t amount;
        std::int32_t result;
        const char* line;  // empty when nothing is clamped
    };
    // The rows pair sums just past an end with sums that land exactly on it: kMax - 100 plus 100
    // gives kMax and must log nothing. The row with the smallest 64-bit amount has a magnitude of
    // 9223372036854775808, one more than a signed 64-bit value can hold, so the log text cannot
    // come from simply negating the amount.
    const Case cases[] = {
        {2147483600, 100, kMax, "TotalCoins 2147483600 + 100 is outside the 32-bit range; kept at 2147483647"},
        {kMax, 1, kMax, "TotalCoins 2147483647 + 1 is outside the 32-bit range; kept at 2147483647"},
        {-2147483600, -100, kMin, "TotalCoins -2147483600 - 100 is outside the 32-bit range; kept at -2147483648"},
        {0, -std::int64_t{kMin}, kMax, "TotalCoins 0 + 2147483648 is outside the 32-bit range; kept at 2147483647"},
        {5, std::numeric_limits<std::int64_t>::min(), kMin,
         "TotalCoins 5 - 9223372036854775808 is outside the 32-bit range; kept at -2147483648"},
        {kMax - 100, 100, kMax, ""},
        {50, -50, 0, ""},
        {kMin, -std::int64_t{kMin}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " + " << c.amount);
        LogCapture log;
        EXPECT_EQ(SaturatedSum("TotalCoins", c.value, c.amount), c.result);
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << (log.texts().empty() ? "" : log.texts()[0]);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(Balance, AStoredBalanceIsCreditedAndDebitedWithinTheRange) {
    PlayerState::SetShared(nullptr);
    PlayerState::SetInt("TotalDiamonds", kMax - 3);
    AddToStoredInt("TotalDiamonds", 10);
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), kMax);
    // The clamped credit left exactly kMax, so taking kMax away must give 0.
    AddToStoredInt("TotalDiamonds", -kMax);
    EXPECT_EQ(PlayerState::GetInt("TotalDiamonds"), 0);
    // A key that was not set before counts as 0, and a balance may go below zero: 0 - 7 is stored
    // as -7.
    AddToStoredInt("Absent", -7);
    EXPECT_EQ(PlayerState::GetInt("Absent"), -7);
}

}  // namespace
}  // namespace gw
