/*
 * Simulates an interstitial network that answers through global events instead of return values. A
 * configure call is confirmed by a timer; a request draws its fill at once and reports the ad or
 * the failure after a random load time. A received ad is a handle whose copies share one state, so
 * the expiry timer and the show call see each other's flags. Every timer is tied to the network's
 * alive token, and Reset cancels them by replacing it.
 */
#include "platform/adsdk/du_vessa.h"

#include "platform/adsdk/ad_simulation.h"
#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

constexpr const char* kNetwork = "DuVessa";

struct Network {
    bool configured = false;
    std::vector<std::string> zones;
    // The int is never read; only its lifetime counts, since timers and close callbacks hold weak
    // pointers to it.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

Network& Net() {
    static Network n;
    return n;
}

// An event without a handler is an empty std::function, and calling that would throw
// std::bad_function_call.
template <class F, class... A>
void Fire(const F& fn, A&&... args) {
    if (fn) fn(std::forward<A>(args)...);
}

}  // namespace

struct DuVessaInterstitial::State {
    bool expired = false;
    bool shown = false;
};

DuVessaInterstitial::DuVessaInterstitial(std::string zoneId)
    : zoneId_(std::move(zoneId)), state_(std::make_shared<State>()) {}

bool DuVessaInterstitial::expired() const {
    return state_->expired;
}

void DuVessaInterstitial::Show() {
    if (state_->expired || state_->shown) {
        log::Info("DuVessa interstitial for zone {} is {}; nothing shown", zoneId_,
                  state_->expired ? "expired" : "already shown");
        return;
    }
    // Set before the failure draw, so a failed show uses the ad up as well: it fires no event, and
    // a second Show() stops at the check above.
    state_->shown = true;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    if (sim.Chance(n.showFailureRate)) {
        log::Error("DuVessa interstitial for zone {} failed to show", zoneId_);
        return;
    }
    std::weak_ptr<int> alive = Net().alive;
    // The events carry a handle sharing this ad's state, valid after the game drops its own.
    auto copy = std::make_shared<DuVessaInterstitial>(*this);
    Fire(DuVessa::OnOpened, copy);
    AdOverlay o;
    o.network = kNetwork;
    o.kind = OverlayKind::Interstitial;
    o.countdownSeconds = n.showSeconds;
    sim.ShowOverlay(o, [copy, alive](bool) {
        if (!alive.expired()) Fire(DuVessa::OnClosed, copy);
    });
}

void DuVessa::Configure(const std::string& appId, const std::vector<std::string>& zoneIds,
                        const DuVessaAppOptions& options) {
    Network& net = Net();
    net.configured = true;
    net.zones = zoneIds;
    log::Info("DuVessa configured for app {} with {} zone(s), {} metadata entries", appId, zoneIds.size(),
              options.userMetadata.size());
    std::vector<DuVessaZone> zones;
    // Empty ids stay out of the event's list though the log counts them: "a", "", "b" logs 3 zones
    // and reports 2.
    for (const auto& z : zoneIds)
        if (!z.empty()) zones.push_back({z, true});
    AdSimulation::Get().After(0.1, net.alive, [zones] { Fire(OnConfigurationCompleted, zones); });
}

bool DuVessa::isConfigured() {
    return Net().configured;
}

void DuVessa::RequestInterstitial(const std::string& zoneId, const DuVessaAdOptions&) {
    Network& net = Net();
    AdSimulation& sim = AdSimulation::Get();
    if (!net.configured) {
        sim.After(0, net.alive, [zoneId] { Fire(OnRequestInterstitialFailed, zoneId); });
        return;
    }
    const NetworkSimulation& n = sim.Of(kNetwork);
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), net.alive, [zoneId, fill, expiry] {
        if (!fill) {
            Fire(OnRequestInterstitialFailed, zoneId);
            return;
        }
        auto ad = std::make_shared<DuVessaInterstitial>(zoneId);
        if (expiry > 0) {
            std::weak_ptr<DuVessaInterstitial::State> st = ad->state_;
            AdSimulation::Get().After(expiry, Net().alive, [st, zoneId] {
                auto s = st.lock();
                // A failed lock means no handle to the ad is left, so no expiry is reported; an ad
                // already shown no longer lapses.
                if (!s || s->shown) return;
                s->expired = true;
                auto gone = std::make_shared<DuVessaInterstitial>(zoneId);
                // The new handle swaps its own state for the ad's, so expired() is true both here
                // and on the handle the game kept.
                gone->state_ = s;
                Fire(OnExpiring, gone);
            });
        }
        Fire(OnInterstitialReceived, ad);
    });
}

void DuVessa::Reset() {
    Net() = Network{};
    OnConfigurationCompleted = {};
    OnInterstitialReceived = {};
    OnRequestInterstitialFailed = {};
    OnOpened = {};
    OnClosed = {};
    OnExpiring = {};
    OnRewardGranted = {};
    OnCustomMessage = {};
    OnAdAvailabilityChange = {};
}

}  // namespace gw::adsdk
