/*
 * Answers the game's video requests from a PlacementCache that simulates loading and showing. Init
 * must come first, since until then no placement counts as playable and none starts to load. The
 * cache's events are passed on to the static callbacks, which are looked up when the event happens
 * and so may be set after Init.
 */
#include "platform/adsdk/pelko.h"

#include "platform/adsdk/placement_cache.h"
#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

using detail::PlacementCache;

constexpr const char* kNetwork = "Pelko";
constexpr double kRetrySeconds = 10;

struct Network {
    bool initialized = false;
    PlacementCache placements{kNetwork, kRetrySeconds, [](const std::string& id, bool playable) {
                                  if (Pelko::OnAdPlayableChanged) Pelko::OnAdPlayableChanged(playable, id);
                              }};
};

Network& Net() {
    static Network n;
    return n;
}

}  // namespace

void Pelko::Init(const std::string& /*appId*/) {
    Network& net = Net();
    if (net.initialized) return;
    net.initialized = true;
    // isInitialized() is already true at this point; the callback follows 0.1 seconds later.
    AdSimulation::Get().After(0.1, net.placements.alive(), [] {
        if (OnInitialized) OnInitialized();
    });
}

bool Pelko::isInitialized() {
    return Net().initialized;
}

bool Pelko::IsAdPlayable(const std::string& placementId) {
    Network& net = Net();
    if (!net.initialized) return false;
    return net.placements.ReadyOrLoad(placementId);  // placements start caching on first ask
}

void Pelko::PlayAd(const std::string& placementId) {
    // This check also starts loading a placement nobody has asked about before.
    if (!IsAdPlayable(placementId)) {
        log::Info("Pelko has no playable ad for {}; nothing shown", placementId);
        return;
    }
    const std::string id = placementId;
    Net().placements.ShowVideo(
        id,
        [id] {
            if (OnAdStart) OnAdStart(id);
        },
        [id](VideoResult r) {
            if (OnAdFinished) OnAdFinished(id, r == VideoResult::Finished);
        });
}

void Pelko::Reset() {
    // Replacing the cache drops its token, so timers still pending from the old one do nothing.
    Net() = Network{};
    OnAdStart = {};
    OnAdFinished = {};
    OnAdPlayableChanged = {};
    OnInitialized = {};
}

}  // namespace gw::adsdk
