#pragma once
// The ad networks, the named moments of play, and the small records the ad settings document fills.
#include <string>

#include "platform/core/reflect.h"

namespace gw {

enum class AdvertisementType : int {
    NONE = 0,
    Korvo = 1,
    Silverkite = 2,
    TambaAd = 3,
    MeriVale = 4,
    DuVessa = 5,
    Pelko = 6,
    IconAd = 7,
};
REGISTER_ENUM(AdvertisementType, NONE, Korvo, Silverkite, TambaAd, MeriVale, DuVessa, Pelko, IconAd)

enum class AdvertisementEventType : int {
    Default = 0,
    GameStart = 1,
    PlayButtonPress = 2,
    SelectionScene = 3,
    GameplayStart = 4,
    GamePause = 5,
    GameComplete = 6,
    GameFail = 7,
    GameplayHome = 8,
    MainMenuExitDialogue = 9,
    GameplayExitDialogue = 10,
};
REGISTER_ENUM(AdvertisementEventType, Default, GameStart, PlayButtonPress, SelectionScene, GameplayStart, GamePause,
              GameComplete, GameFail, GameplayHome, MainMenuExitDialogue, GameplayExitDialogue)

// One network of a moment, with its share of the draw.
struct AdvertisementInfo {
    AdvertisementType Type = AdvertisementType::NONE;
    std::string RawType;
    int Percentage = 0;
    int RandomRangeStart = 0;  // [start, end) of the draw, filled by RefreshAdvertisementRandomRangeLimits
    int RandomRangeEnd = 0;
};
REGISTER_RECORD(AdvertisementInfo, Type, RawType, Percentage, RandomRangeStart, RandomRangeEnd)

// One house ad: the icon shown and the store page its press opens.
struct IconAd {
    std::string IconURL;
    std::string PlayStoreURL;
};
REGISTER_RECORD(IconAd, IconURL, PlayStoreURL)

}  // namespace gw
