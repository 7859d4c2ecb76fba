/*
 * Simulates an interstitial and a banner as objects that each own a shared state. Loading draws
 * the outcome at once and delivers it by a timer; the timers and the overlay callback hold that
 * state weakly and reach the object's handlers through its owner pointer. An interstitial is used
 * up by a show and must be loaded again, while a loaded banner can be hidden and shown repeatedly.
 */
#include "platform/adsdk/korvo.h"

#include "platform/core/log.h"

namespace gw::adsdk {

namespace {

constexpr const char* kNetwork = "Korvo";

// The end of a load, for interstitials and banners alike: no fill goes to the owner's failure handler; true
// when the ad is now loaded.
template <class State>
bool FinishLoad(State& s, bool fill) {
    // Cleared before the handler runs, so a failure handler can call LoadAd() again without being
    // turned away as still loading.
    s.loading = false;
    if (!fill) {
        if (s.owner && s.owner->OnAdFailedToLoad) s.owner->OnAdFailedToLoad("No fill");
        return false;
    }
    s.loaded = true;
    return true;
}

}  // namespace

struct KorvoInterstitial::State {
    KorvoInterstitial* owner = nullptr;
    bool loading = false;
    bool loaded = false;
    std::uint64_t generation = 0;  // bumps at every load, so a stale expiry timer does nothing
};

KorvoInterstitial::KorvoInterstitial(std::string adUnitId)
    : adUnitId_(std::move(adUnitId)), state_(std::make_shared<State>()) {
    state_->owner = this;
}

KorvoInterstitial::~KorvoInterstitial() {
    // A timer callback may hold the state locked while the handle goes away; the null owner tells
    // it there are no handlers left to call.
    state_->owner = nullptr;
}

void KorvoInterstitial::LoadAd() {
    // One ad at a time: a call during a load or with an ad ready does nothing and fires no event.
    if (state_->loading || state_->loaded) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    state_->loading = true;
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    std::weak_ptr<State> weak = state_;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), state_, [weak, fill, expiry] {
        auto s = weak.lock();
        if (!s || !FinishLoad(*s, fill)) return;
        // With a first load at generation 1, its expiry timer holds 1. Show() moves the count to 2
        // and the next load to 3, so the old timer finds 3 and leaves the new ad loaded.
        const std::uint64_t gen = ++s->generation;
        if (expiry > 0)
            AdSimulation::Get().After(expiry, s, [weak, gen] {
                if (auto st = weak.lock(); st && st->generation == gen) st->loaded = false;
            });
        // Comes last, when the ad is marked loaded and its expiry is set, so the handler can call
        // Show() directly.
        if (s->owner && s->owner->OnAdLoaded) s->owner->OnAdLoaded();
    });
}

bool KorvoInterstitial::IsLoaded() const {
    return state_->loaded;
}

void KorvoInterstitial::Show() {
    if (!state_->loaded) {
        log::Info("Korvo interstitial not loaded; nothing shown");
        return;
    }
    // The ad is spent before the failure draw, so a failed show also needs a new LoadAd(), and
    // OnAdClosed does not fire for it.
    state_->loaded = false;
    ++state_->generation;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    if (sim.Chance(n.showFailureRate)) {
        log::Error("Korvo interstitial failed to show");
        return;
    }
    AdOverlay o;
    o.network = kNetwork;
    o.kind = OverlayKind::Interstitial;
    o.countdownSeconds = n.showSeconds;
    std::weak_ptr<State> weak = state_;
    sim.ShowOverlay(o, [weak](bool) {
        if (auto s = weak.lock(); s && s->owner && s->owner->OnAdClosed) s->owner->OnAdClosed();
    });
}

struct KorvoBanner::State {
    KorvoBanner* owner = nullptr;
    bool loading = false;
    bool loaded = false;
    bool wanted = true;  // a loaded banner shows until hidden
    std::uint64_t overlay = 0;
    BannerPosition position = BannerPosition::Top;
    int height = 50;

    // Brings the screen in line with the flags and does nothing when they already agree, so it can
    // follow any change to them. The overlay id is checked with the simulation because an overlay
    // can close without this state being told. Position and height are read only on opening; a
    // strip already up keeps its own.
    void Sync() {
        AdSimulation& sim = AdSimulation::Get();
        const bool up = overlay && sim.HasOverlay(overlay);
        if (loaded && wanted && !up) {
            AdOverlay o;
            o.network = kNetwork;
            o.kind = OverlayKind::Banner;
            o.bannerPosition = position;
            o.bannerHeight = height;
            overlay = sim.ShowOverlay(o, {});
        } else if ((!loaded || !wanted) && up) {
            sim.CloseOverlay(overlay);
            overlay = 0;
        }
    }
};

KorvoBanner::KorvoBanner(std::string adUnitId, KorvoAdSize, KorvoAdPosition position)
    : adUnitId_(std::move(adUnitId)), state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->position = position == KorvoAdPosition::Top ? BannerPosition::Top : BannerPosition::Bottom;
}

KorvoBanner::~KorvoBanner() {
    state_->owner = nullptr;
    // With wanted off, Sync() takes down a strip that would otherwise outlive its banner.
    state_->wanted = false;
    state_->Sync();
}

void KorvoBanner::LoadAd() {
    // Unlike the interstitial, a loaded banner may load again; if that gets no fill, loaded stays
    // true and the current strip stays up.
    if (state_->loading) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    state_->loading = true;
    state_->height = n.bannerHeight;
    // Both draws must go well: a fill rate of 0.8 and a failure rate of 0.25 give 0.8 * 0.75 =
    // 0.6. The second draw happens only if the first passes, and either miss is reported as "No
    // fill".
    const bool fill = sim.Chance(n.fillRate) && !sim.Chance(n.bannerLoadFailureRate);
    std::weak_ptr<State> weak = state_;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), state_, [weak, fill] {
        auto s = weak.lock();
        if (!s || !FinishLoad(*s, fill)) return;
        s->Sync();
    });
}

void KorvoBanner::Show() {
    state_->wanted = true;
    state_->Sync();
}

void KorvoBanner::Hide() {
    state_->wanted = false;
    state_->Sync();
}

bool KorvoBanner::shown() const {
    return state_->overlay && AdSimulation::Get().HasOverlay(state_->overlay);
}
bool KorvoBanner::loaded() const {
    return state_->loaded;
}

}  // namespace gw::adsdk
