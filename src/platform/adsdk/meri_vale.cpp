/*
 * Simulates a network with one process-wide interstitial slot and one banner, which the game polls
 * because no events are sent. Initialize opens the way for both; preloading fills the slot after a
 * random delay, and showing empties it. Timers look the network up again when they fire and are
 * tied to its alive token, so Reset cancels them.
 */
#include "platform/adsdk/meri_vale.h"

#include <memory>

#include "platform/adsdk/ad_simulation.h"
#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

constexpr const char* kNetwork = "MeriVale";

struct Network {
    std::string sdkKey;  // secret: never logged
    bool initialized = false;
    bool loading = false;
    bool ready = false;
    // Raised by each filled load and each show, so an expiry timer can tell whether its own ad is
    // still the one in the slot.
    std::uint64_t generation = 0;
    // 0 means no strip was opened; another value may name one that has since closed, so readers
    // also ask the simulation.
    std::uint64_t bannerOverlay = 0;
    BannerPosition bannerPosition = BannerPosition::Top;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

Network& Net() {
    static Network n;
    return n;
}

}  // namespace

void MeriVale::SetSdkKey(const std::string& key) {
    Net().sdkKey = key;
    // The length alone shows in the log that a key arrived.
    log::Info("MeriVale SDK key set ({} characters)", key.size());
}

void MeriVale::Initialize() {
    Network& net = Net();
    // A missing key is logged but does not stop initialization.
    if (net.sdkKey.empty()) log::Error("MeriVale initialized without an SDK key");
    net.initialized = true;
}

bool MeriVale::isInitialized() {
    return Net().initialized;
}

void MeriVale::PreloadInterstitial() {
    Network& net = Net();
    if (!net.initialized) {
        log::Error("MeriVale not initialized; no interstitial pre-loaded");
        return;
    }
    if (net.loading || net.ready) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    net.loading = true;
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), net.alive, [fill, expiry] {
        Network& m = Net();
        m.loading = false;
        // An unfilled load leaves no trace but the cleared loading flag; the game sees no ready ad
        // and has to preload again.
        if (!fill) return;
        m.ready = true;
        const std::uint64_t gen = ++m.generation;
        if (expiry > 0)
            AdSimulation::Get().After(expiry, m.alive, [gen] {
                // If the ad was shown at generation 1 and another loaded at 3, the first timer
                // still holds 1 and leaves the new ad ready.
                if (Net().generation == gen) Net().ready = false;
            });
    });
}

bool MeriVale::HasPreloadedInterstitial() {
    return Net().initialized && Net().ready;
}

void MeriVale::ShowInterstitial() {
    Network& net = Net();
    if (!HasPreloadedInterstitial()) {
        log::Info("MeriVale has no pre-loaded interstitial; nothing shown");
        return;
    }
    // Emptied before the failure draw, so a failed show costs the ad too, and a new preload can
    // start while this one is on screen.
    net.ready = false;
    ++net.generation;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    if (sim.Chance(n.showFailureRate)) {
        log::Error("MeriVale interstitial failed to show");
        return;
    }
    AdOverlay o;
    o.network = kNetwork;
    o.kind = OverlayKind::Interstitial;
    o.countdownSeconds = n.showSeconds;
    sim.ShowOverlay(o, {});
}

void MeriVale::ShowBanner() {
    Network& net = Net();
    AdSimulation& sim = AdSimulation::Get();
    if (!net.initialized) {
        log::Error("MeriVale not initialized; no banner shown");
        return;
    }
    // A repeated call keeps the strip that is up instead of stacking a second one.
    if (net.bannerOverlay && sim.HasOverlay(net.bannerOverlay)) return;
    AdOverlay o;
    o.network = kNetwork;
    o.kind = OverlayKind::Banner;
    o.bannerPosition = net.bannerPosition;
    o.bannerHeight = sim.Of(kNetwork).bannerHeight;
    net.bannerOverlay = sim.ShowOverlay(o, {});
}

void MeriVale::HideBanner() {
    Network& net = Net();
    if (net.bannerOverlay) AdSimulation::Get().CloseOverlay(net.bannerOverlay);
    net.bannerOverlay = 0;
}

bool MeriVale::bannerShown() {
    return Net().bannerOverlay && AdSimulation::Get().HasOverlay(Net().bannerOverlay);
}

// Takes effect when a strip is next opened; one on screen keeps its edge until it is hidden and
// shown again.
void MeriVale::SetAdPosition(HorizontalPosition, VerticalPosition vertical) {
    // The strip spans the width, so only the edge matters here.
    Net().bannerPosition = vertical == VerticalPosition::Top ? BannerPosition::Top : BannerPosition::Bottom;
}

void MeriVale::Reset() {
    // Must come before the state is replaced, as the overlay id is lost with it and the strip
    // could no longer be closed from here.
    HideBanner();
    Net() = Network{};
}

}  // namespace gw::adsdk
