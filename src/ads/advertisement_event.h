#pragma once
// The settings of one named moment: its networks with their shares and how many calls are skipped.
#include <string>

#include "ads/advertisement_types.h"
#include "platform/core/array.h"

namespace gw {

class AdvertisementEvent {
public:
    std::string RawName;
    AdvertisementEventType DefinedName = AdvertisementEventType::Default;
    Array<AdvertisementInfo> Advertisements;
    int MaximumPercentage = 0;
    int SkipCount = 0;

    // The network to ask this time, or NONE (skipped, empty, or nothing but icon ads). Counts the skip
    // counter of this moment in the player store.
    AdvertisementType GetRandomAdTypeShownThisTime();
    void RefreshAdvertisementRandomRangeLimits();
    bool TestExistenceOfAdvertisement(AdvertisementType type) const;

    // The store key of this moment's skip counter, e.g. "GameCompleteSkipCount".
    std::string SkipCounterKey() const;
};

}  // namespace gw
