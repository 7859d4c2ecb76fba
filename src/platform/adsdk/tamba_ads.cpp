/*
 * Serves video requests by placement through a PlacementCache, which does the loading, retrying
 * and showing. Initialize opens the gate and preloads two placements; IsReady and Show first turn
 * an empty name into the default one. Every Show on a live network ends in one result for the
 * callback.
 */
#include "platform/adsdk/tamba_ads.h"

#include <utility>

#include "platform/adsdk/placement_cache.h"
#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

using detail::PlacementCache;

constexpr const char* kNetwork = "TambaAd";
constexpr double kRetrySeconds = 10;

struct Network {
    bool initialized = false;
    PlacementCache placements{kNetwork, kRetrySeconds};
};

Network& Net() {
    static Network n;
    return n;
}

std::string Resolve(const std::string& placement) {
    return placement.empty() ? TambaAds::kDefaultPlacement : placement;
}

}  // namespace

void TambaAds::Initialize(const std::string& /*gameId*/, bool testMode) {
    Network& net = Net();
    if (net.initialized) return;
    net.initialized = true;
    log::Info("TambaAd initialized (test mode {})", testMode);
    net.placements.Load(kDefaultPlacement);
    net.placements.Load("rewardedVideo");
}

bool TambaAds::isInitialized() {
    return Net().initialized;
}

bool TambaAds::IsReady(const std::string& placementId) {
    Network& net = Net();
    if (!net.initialized) return false;
    // An unknown placement starts loading on first ask.
    return net.placements.ReadyOrLoad(Resolve(placementId));
}

void TambaAds::Show(const std::string& placementId, std::function<void(VideoResult)> resultCallback) {
    // Wraps the callback so that the later paths need not care whether one was given.
    auto report = [resultCallback = std::move(resultCallback)](VideoResult r) {
        if (resultCallback) resultCallback(r);
    };
    const std::string id = Resolve(placementId);
    if (!IsReady(id)) {
        // The failure is reported from a timer, so the callback does not run inside Show itself.
        AdSimulation::Get().After(0, Net().placements.alive(), [report] { report(VideoResult::Failed); });
        return;
    }
    Net().placements.ShowVideo(id, {}, report);
}

void TambaAds::Reset() {
    // The old cache's token goes with it, so results still pending are not delivered.
    Net() = Network{};
}

}  // namespace gw::adsdk
