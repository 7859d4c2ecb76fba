/*
 * Runs each placement through a cycle of loading, ready, shown or expired, and loading again. Load
 * draws the outcome from the simulation and sets timers; SetReady is where readiness changes and
 * is announced. All timers hold the cache's token, and a generation number tells an expiry timer
 * whether its ad is still the current one.
 */
#include "platform/adsdk/placement_cache.h"

#include <utility>

namespace gw::adsdk::detail {

PlacementCache::PlacementCache(const char* network, double retrySeconds, ReadyChanged onReadyChanged)
    : network_(network), retrySeconds_(retrySeconds), onReadyChanged_(std::move(onReadyChanged)) {}

void PlacementCache::SetReady(const std::string& placement, bool ready) {
    Placement& p = placements_[placement];
    // Listeners hear changes only, and the flag is stored first, so a listener that asks back sees
    // the new state.
    if (p.ready == ready) return;
    p.ready = ready;
    if (onReadyChanged_) onReadyChanged_(placement, ready);
}

void PlacementCache::Load(const std::string& placement) {
    Placement& p = placements_[placement];
    if (p.loading || p.ready) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(network_);
    p.loading = true;
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    // The timers run only while this cache is alive, so `this` is still the cache that set them.
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), alive_, [this, placement, fill, expiry] {
        Placement& q = placements_[placement];
        q.loading = false;
        if (!fill) {
            // The SDK keeps trying on its own.
            AdSimulation::Get().After(retrySeconds_, alive_, [this, placement] { Load(placement); });
            return;
        }
        // If this load is generation 1 and a show makes it 2, the reloaded ad becomes 3; the first
        // ad's expiry timer still holds 1 and leaves the new ad alone.
        const std::uint64_t gen = ++q.generation;
        SetReady(placement, true);
        if (expiry > 0)
            AdSimulation::Get().After(expiry, alive_, [this, placement, gen] {
                const Placement& r = placements_[placement];
                if (r.generation != gen || !r.ready) return;
                SetReady(placement, false);
                Load(placement);
            });
    });
}

bool PlacementCache::ReadyOrLoad(const std::string& placement) {
    auto it = placements_.find(placement);
    if (it == placements_.end()) {
        Load(placement);
        return false;
    }
    // No load is started for a known placement, because retries, expiry and shows already reload
    // it.
    return it->second.ready;
}

void PlacementCache::ShowVideo(const std::string& placement, std::function<void()> onStart,
                               std::function<void(VideoResult)> done) {
    // Expects a ready placement; callers check first. The ad is used up before anything is shown,
    // so its expiry timer no longer matches.
    ++placements_[placement].generation;
    SetReady(placement, false);
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(network_);
    const VideoResult drawn = sim.Chance(n.showFailureRate) ? VideoResult::Failed : sim.DrawVideoResult(n);
    auto finish = [this, placement, done = std::move(done)](VideoResult r) {
        if (done) done(r);
        Load(placement);
    };
    if (drawn == VideoResult::Failed) {
        sim.After(0, alive_, [finish] { finish(VideoResult::Failed); });
        return;
    }
    if (onStart) onStart();
    AdOverlay o;
    o.network = network_;
    o.kind = OverlayKind::Video;
    o.countdownSeconds = n.showSeconds;
    // The overlay's callback is not bound to the token as the timers are, so it checks for itself
    // that the cache still exists.
    std::weak_ptr<int> alive = alive_;
    const std::uint64_t overlay = sim.ShowOverlay(o, [finish, alive](bool early) {
        if (alive.expired()) return;
        finish(early ? VideoResult::Skipped : VideoResult::Finished);
    });
    // The simulated viewer of a headless run skips part-way through.
    if (drawn == VideoResult::Skipped && sim.closeWhenCountdownEnds)
        sim.After(n.showSeconds * 0.4, alive_, [overlay] { AdSimulation::Get().CloseOverlay(overlay); });
}

}  // namespace gw::adsdk::detail
