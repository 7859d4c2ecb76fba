#pragma once
// Inside the simulated networks that keep rewarded videos by placement (TambaAd, Pelko): how a placement
// loads, retries, expires and shows. Not for the game.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/adsdk/ad_simulation.h"

namespace gw::adsdk::detail {

class PlacementCache {
public:
    using ReadyChanged = std::function<void(const std::string& placement, bool ready)>;

    // onReadyChanged hears every change of a placement's readiness; it may be empty.
    PlacementCache(const char* network, double retrySeconds, ReadyChanged onReadyChanged = {});

    // Starts loading the placement unless it is loading or ready. A load without fill tries again after the
    // retry time; a loaded ad that expires is dropped and loaded anew.
    void Load(const std::string& placement);

    // Whether the placement has an ad ready; one asked about for the first time starts loading.
    bool ReadyOrLoad(const std::string& placement);

    // Shows the placement's ready ad as the simulation draws it (it may fail to show, or be skipped part-way
    // in headless runs): onStart hears when the video comes up, done hears how it ended (a failure on the
    // next tick), and then the placement loads again.
    void ShowVideo(const std::string& placement, std::function<void()> onStart,
                   std::function<void(VideoResult)> done);

    // Timers tied to this token do nothing once the cache is replaced (a reset network).
    const std::shared_ptr<int>& alive() const { return alive_; }

private:
    struct Placement {
        bool loading = false;
        bool ready = false;
        std::uint64_t generation = 0;  // bumps at every load and show, so a stale expiry timer does nothing
    };

    void SetReady(const std::string& placement, bool ready);

    const char* network_;
    double retrySeconds_;
    ReadyChanged onReadyChanged_;
    std::map<std::string, Placement> placements_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace gw::adsdk::detail
