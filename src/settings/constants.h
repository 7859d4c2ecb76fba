#pragma once
// Identifiers of the zone-based ad network; the ad dispatch fills AppID and InterstitialZoneID from the
// settings before it starts that network.
#include <string>

namespace gw {

struct Constants {
    static inline std::string AppID;
    static inline std::string InterstitialZoneID;
    static inline std::string CurrencyZoneID;
};

}  // namespace gw
