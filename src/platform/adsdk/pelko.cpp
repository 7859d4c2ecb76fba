#include "platform/adsdk/pelko.h"

#include <map>
#include <memory>

#include "platform/adsdk/ad_simulation.h"
#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

constexpr const char* kNetwork = "Pelko";
constexpr double kRetrySeconds = 10;

struct Placement {
    bool loading = false;
    bool playable = false;
    std::uint64_t generation = 0;
};

struct Network {
    bool initialized = false;
    std::map<std::string, Placement> placements;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

Network& Net() {
    static Network n;
    return n;
}

void SetPlayable(const std::string& id, bool playable) {
    Placement& p = Net().placements[id];
    if (p.playable == playable) return;
    p.playable = playable;
    if (Pelko::OnAdPlayableChanged) Pelko::OnAdPlayableChanged(playable, id);
}

void Load(const std::string& id) {
    Network& net = Net();
    Placement& p = net.placements[id];
    if (p.loading || p.playable) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    p.loading = true;
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), net.alive, [id, fill, expiry] {
        Placement& q = Net().placements[id];
        q.loading = false;
        if (!fill) {
            AdSimulation::Get().After(kRetrySeconds, Net().alive, [id] { Load(id); });
            return;
        }
        const std::uint64_t gen = ++q.generation;
        SetPlayable(id, true);
        if (expiry > 0)
            AdSimulation::Get().After(expiry, Net().alive, [id, gen] {
                if (Net().placements[id].generation != gen || !Net().placements[id].playable) return;
                SetPlayable(id, false);
                Load(id);
            });
    });
}

}  // namespace

void Pelko::Init(const std::string& /*appId*/) {
    Network& net = Net();
    if (net.initialized) return;
    net.initialized = true;
    AdSimulation::Get().After(0.1, net.alive, [] {
        if (OnInitialized) OnInitialized();
    });
}

bool Pelko::isInitialized() {
    return Net().initialized;
}

bool Pelko::IsAdPlayable(const std::string& placementId) {
    Network& net = Net();
    if (!net.initialized) return false;
    auto it = net.placements.find(placementId);
    if (it == net.placements.end()) {
        Load(placementId);  // placements start caching on first ask
        return false;
    }
    return it->second.playable;
}

void Pelko::PlayAd(const std::string& placementId) {
    if (!IsAdPlayable(placementId)) {
        log::Info("Pelko has no playable ad for {}; nothing shown", placementId);
        return;
    }
    Network& net = Net();
    Placement& p = net.placements[placementId];
    ++p.generation;
    SetPlayable(placementId, false);
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    const VideoResult drawn = sim.Chance(n.showFailureRate) ? VideoResult::Failed : sim.DrawVideoResult(n);
    const std::string& id = placementId;
    if (drawn == VideoResult::Failed) {
        sim.After(0, net.alive, [id] {
            if (OnAdFinished) OnAdFinished(id, false);
            Load(id);
        });
        return;
    }
    if (OnAdStart) OnAdStart(id);
    AdOverlay o;
    o.network = kNetwork;
    o.kind = OverlayKind::Video;
    o.countdownSeconds = n.showSeconds;
    std::weak_ptr<int> alive = net.alive;
    const std::uint64_t overlay = sim.ShowOverlay(o, [id, alive](bool early) {
        if (alive.expired()) return;
        if (OnAdFinished) OnAdFinished(id, !early);
        Load(id);
    });
    if (drawn == VideoResult::Skipped && sim.closeWhenCountdownEnds)
        sim.After(n.showSeconds * 0.4, net.alive, [overlay] { AdSimulation::Get().CloseOverlay(overlay); });
}

void Pelko::Reset() {
    Net() = Network{};
    OnAdStart = {};
    OnAdFinished = {};
    OnAdPlayableChanged = {};
    OnInitialized = {};
}

}  // namespace gw::adsdk
