#include "settings/balance.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"

namespace gw {

std::int32_t SaturatedSum(std::string_view what, std::int32_t value, std::int64_t amount) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Any int32 plus an amount inside twice the range fits in 64 bits; a larger amount is clamped first.
    const std::int64_t sum = value + std::clamp(amount, 2 * kMin, 2 * kMax);
    const auto result = static_cast<std::int32_t>(std::clamp(sum, kMin, kMax));
    if (result != sum)
        log::Error("{} {} {} {} is outside the 32-bit range; kept at {}", what, value, amount < 0 ? "-" : "+",
                   amount < 0 ? -static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount), result);
    return result;
}

void AddToStoredInt(std::string_view key, std::int64_t amount) {
    PlayerState::SetInt(key, SaturatedSum(key, PlayerState::GetInt(key), amount));
}

}  // namespace gw
