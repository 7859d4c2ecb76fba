#include "platform/adsdk/tamba_ads.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

constexpr const char* kNetwork = "TambaAd";
constexpr double kRetrySeconds = 10;

struct Placement {
    bool loading = false;
    bool ready = false;
    std::uint64_t generation = 0;
};

struct Network {
    bool initialized = false;
    std::map<std::string, Placement> placements;
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // timers of a reset network do nothing
};

Network& Net() {
    static Network n;
    return n;
}

std::string Resolve(const std::string& placement) {
    return placement.empty() ? TambaAds::kDefaultPlacement : placement;
}

void Load(const std::string& id) {
    Network& net = Net();
    Placement& p = net.placements[id];
    if (p.loading || p.ready) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    p.loading = true;
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), net.alive, [id, fill, expiry] {
        Placement& q = Net().placements[id];
        q.loading = false;
        if (!fill) {
            // The SDK keeps trying on its own.
            AdSimulation::Get().After(kRetrySeconds, Net().alive, [id] { Load(id); });
            return;
        }
        q.ready = true;
        const std::uint64_t gen = ++q.generation;
        if (expiry > 0)
            AdSimulation::Get().After(expiry, Net().alive, [id, gen] {
                Placement& r = Net().placements[id];
                if (r.generation != gen || !r.ready) return;
                r.ready = false;
                Load(id);
            });
    });
}

}  // namespace

void TambaAds::Initialize(const std::string& /*gameId*/, bool testMode) {
    Network& net = Net();
    if (net.initialized) return;
    net.initialized = true;
    log::Info("TambaAd initialized (test mode {})", testMode);
    Load(kDefaultPlacement);
    Load("rewardedVideo");
}

bool TambaAds::isInitialized() {
    return Net().initialized;
}

bool TambaAds::IsReady(const std::string& placementId) {
    Network& net = Net();
    if (!net.initialized) return false;
    const std::string id = Resolve(placementId);
    auto it = net.placements.find(id);
    if (it == net.placements.end()) {
        Load(id);  // an unknown placement starts loading on first ask
        return false;
    }
    return it->second.ready;
}

void TambaAds::Show(const std::string& placementId, std::function<void(VideoResult)> resultCallback) {
    Network& net = Net();
    AdSimulation& sim = AdSimulation::Get();
    auto report = [resultCallback = std::move(resultCallback)](VideoResult r) {
        if (resultCallback) resultCallback(r);
    };
    const std::string id = Resolve(placementId);
    if (!IsReady(id)) {
        sim.After(0, net.alive, [report] { report(VideoResult::Failed); });
        return;
    }
    Placement& p = net.placements[id];
    p.ready = false;
    ++p.generation;
    const NetworkSimulation& n = sim.Of(kNetwork);
    const VideoResult drawn = sim.Chance(n.showFailureRate) ? VideoResult::Failed : sim.DrawVideoResult(n);
    if (drawn == VideoResult::Failed) {
        sim.After(0, net.alive, [report, id] {
            report(VideoResult::Failed);
            Load(id);
        });
        return;
    }
    AdOverlay o;
    o.network = kNetwork;
    o.kind = OverlayKind::Video;
    o.countdownSeconds = n.showSeconds;
    std::weak_ptr<int> alive = net.alive;
    const std::uint64_t overlay = sim.ShowOverlay(o, [report, id, alive](bool early) {
        if (alive.expired()) return;
        report(early ? VideoResult::Skipped : VideoResult::Finished);
        Load(id);
    });
    // The simulated viewer of a headless run skips part-way through.
    if (drawn == VideoResult::Skipped && sim.closeWhenCountdownEnds)
        sim.After(n.showSeconds * 0.4, net.alive, [overlay] { AdSimulation::Get().CloseOverlay(overlay); });
}

void TambaAds::Reset() {
    Net() = Network{};
}

}  // namespace gw::adsdk
