#pragma once
// The kind of a daily reward. Stored as a 32-bit integer.
#include <cstdint>

#include "platform/core/reflect.h"

namespace gw {

enum class RewardType : int32_t { Product = 0, Coins = 1, Diamonds = 2 };
REGISTER_ENUM(RewardType, Product, Coins, Diamonds)

}  // namespace gw
