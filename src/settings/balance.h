#pragma once
// Coins, diamonds and product counts are 32-bit integers in the store. A credit or debit that would pass
// the range stops at its end and is logged, instead of wrapping round to a balance of the other sign.
#include <cstdint>
#include <string_view>

namespace gw {

// value + amount, clamped to the 32-bit range; a clamped result logs one line naming what (a key or a
// product).
std::int32_t SaturatedSum(std::string_view what, std::int32_t value, std::int64_t amount);

// Adds amount (negative to take away) to the store integer at key, clamped as above.
void AddToStoredInt(std::string_view key, std::int64_t amount);

}  // namespace gw
