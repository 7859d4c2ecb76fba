#pragma once
// The TambaAd network: video ads by placement, with a result for every show.
#include <functional>
#include <string>

#include "platform/adsdk/ad_simulation.h"

namespace gw::adsdk {

class TambaAds {
public:
    static constexpr const char* kDefaultPlacement = "video";

    // gameId is not logged.
    static void Initialize(const std::string& gameId, bool testMode);
    static bool isInitialized();
    // An empty placement is the default placement.
    static bool IsReady(const std::string& placementId = "");
    // The callback receives the result on the main thread; showing a placement that is not ready reports
    // Failed.
    static void Show(const std::string& placementId = "",
                     std::function<void(VideoResult)> resultCallback = {});
    static void Reset();  // tests
};

}  // namespace gw::adsdk
