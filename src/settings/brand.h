#pragma once
// The publisher accounts the game can be uploaded under.
#include <cstdint>

#include "platform/core/reflect.h"

namespace gw {

enum class Brand : int32_t { GroundworksGames = 0, SiteYardStudio = 1, HeavyPlantApps = 2 };
REGISTER_ENUM(Brand, GroundworksGames, SiteYardStudio, HeavyPlantApps)

}  // namespace gw
