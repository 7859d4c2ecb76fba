/*
 * Keeps a simulated ad per slot and location, and ties the network's life to one scene component.
 * OnCreate claims the instance and initializes the network if the gate agrees; OnDestroy gives
 * both up and empties the cache. Cache starts a timed load, Ready looks at the result and Show
 * uses it up. All of them share the static Network, so ids and listeners can be set before the
 * component exists.
 */
#include "platform/adsdk/silverkite.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/adsdk/ad_simulation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw::adsdk {

namespace {

constexpr const char* kNetwork = "Silverkite";
enum class Slot { Interstitial, MoreApps, InPlay };

struct Cached {
    bool loading = false;
    bool ready = false;
    // Raised by each load and show, so an expiry timer can tell whether its ad is still the one
    // cached.
    std::uint64_t generation = 0;
};

struct Network {
    SilverkiteSdk* instance = nullptr;
    bool initialized = false;
    std::string appId, signature;  // never logged
    std::map<std::pair<Slot, std::string>, Cached> cache;
    std::vector<std::function<void(const std::string&)>> dismissed, clicked;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

Network& Net() {
    static Network n;
    return n;
}

void Cache(Slot slot, const std::string& location) {
    Network& net = Net();
    if (!net.initialized) {
        log::Error("Silverkite is not initialized; nothing cached at {}", location);
        return;
    }
    Cached& c = net.cache[{slot, location}];
    // Repeated requests do nothing while an ad is loading or ready.
    if (c.loading || c.ready) return;
    AdSimulation& sim = AdSimulation::Get();
    const NetworkSimulation& n = sim.Of(kNetwork);
    c.loading = true;
    const bool fill = sim.Chance(n.fillRate);
    const double expiry = n.expirySeconds;
    sim.After(sim.Uniform(n.loadSecondsMin, n.loadSecondsMax), net.alive, [slot, location, fill, expiry] {
        Cached& d = Net().cache[{slot, location}];
        d.loading = false;
        // There is no automatic retry: the location stays empty until the game asks to cache it
        // again.
        if (!fill) return;
        d.ready = true;
        const std::uint64_t gen = ++d.generation;
        if (expiry > 0)
            AdSimulation::Get().After(expiry, Net().alive, [slot, location, gen] {
                Cached& e = Net().cache[{slot, location}];
                // An expired ad is dropped and not reloaded. If it was shown meanwhile, the
                // generation has moved on and the timer changes nothing.
                if (e.generation == gen) e.ready = false;
            });
    });
}

bool Ready(Slot slot, const std::string& location) {
    Network& net = Net();
    if (!net.initialized) return false;
    // Looks up with find so that asking about a location does not create an entry for it.
    auto it = net.cache.find({slot, location});
    return it != net.cache.end() && it->second.ready;
}

void Show(Slot slot, const std::string& location) {
    if (!Ready(slot, location)) {
        log::Info("Silverkite has nothing cached at {}; nothing shown", location);
        return;
    }
    Cached& c = Net().cache[{slot, location}];
    // One cached ad serves one show; the next needs a new Cache call.
    c.ready = false;
    ++c.generation;
    AdSimulation& sim = AdSimulation::Get();
    AdOverlay o;
    o.network = slot == Slot::MoreApps ? "Silverkite more apps" : kNetwork;
    o.kind = OverlayKind::Interstitial;
    o.countdownSeconds = sim.Of(kNetwork).showSeconds;
    std::weak_ptr<int> alive = Net().alive;
    sim.ShowOverlay(o, [slot, location, alive](bool) {
        // Closing a more-apps page ends here without telling the dismiss listeners.
        if (alive.expired() || slot != Slot::Interstitial) return;
        // Adding to the list during the loop could invalidate its iterators, hence the copy. A
        // listener added now first hears the next dismissal.
        auto listeners = Net().dismissed;  // a listener may add more
        for (auto& fn : listeners)
            if (fn) fn(location);
    });
}

}  // namespace

SilverkiteSdk* SilverkiteSdk::Create() {
    GameObject& go = Scene::Current().CreateObject("Silverkite");
    auto& sdk = go.AddComponent<SilverkiteSdk>();
    (void)sdk;
    // Returns the registered instance, not the component just added, since OnCreate rejects a
    // newcomer when an instance already exists.
    return Instance();
}

SilverkiteSdk* SilverkiteSdk::Instance() {
    return Net().instance;
}

void SilverkiteSdk::DestroyInstance() {
    if (SilverkiteSdk* s = Net().instance) Scene::Current().DestroyNow(&s->gameObject());
}

void SilverkiteSdk::SetAppId(std::string appId) {
    Net().appId = std::move(appId);
}
void SilverkiteSdk::SetAppSignature(std::string signature) {
    Net().signature = std::move(signature);
}

void SilverkiteSdk::OnCreate() {
    Network& net = Net();
    // A second component removes its own object and leaves the network's state untouched.
    if (net.instance && net.instance != this) {
        Scene::Current().Destroy(&gameObject());
        return;
    }
    net.instance = this;
    gameObject().KeepOnSceneLoad();
    // A refusal still leaves this object as the instance, but uninitialized. The gate is asked
    // only here, so another attempt takes a new instance: DestroyInstance, then Create.
    if (initializationGate && !initializationGate()) {
        log::Info("Silverkite initialization is not allowed yet");
        return;
    }
    // Missing credentials are reported but do not stop initialization.
    if (net.appId.empty() || net.signature.empty())
        log::Error("Silverkite initialized without app id or signature");
    net.initialized = true;
    log::Info("Silverkite initialized for object {}", gameObject().name());
}

void SilverkiteSdk::OnDestroy() {
    Network& net = Net();
    // A rejected duplicate is destroyed too and must not shut down the network that the real
    // instance runs. App id, signature and listeners outlive the instance.
    if (net.instance != this) return;
    net.instance = nullptr;
    net.initialized = false;
    net.cache.clear();
}

bool SilverkiteSdk::initialized() {
    return Net().initialized;
}
void SilverkiteSdk::CacheInterstitial(const std::string& location) {
    Cache(Slot::Interstitial, location);
}
void SilverkiteSdk::CacheMoreApps(const std::string& location) {
    Cache(Slot::MoreApps, location);
}
void SilverkiteSdk::CacheInPlay(const std::string& location) {
    Cache(Slot::InPlay, location);
}
bool SilverkiteSdk::HasInterstitial(const std::string& location) {
    return Ready(Slot::Interstitial, location);
}
void SilverkiteSdk::ShowInterstitial(const std::string& location) {
    Show(Slot::Interstitial, location);
}
void SilverkiteSdk::ShowMoreApps(const std::string& location) {
    Show(Slot::MoreApps, location);
}

void SilverkiteSdk::AddDidDismissInterstitial(std::function<void(const std::string&)> fn) {
    Net().dismissed.push_back(std::move(fn));
}
void SilverkiteSdk::AddDidClickInterstitial(std::function<void(const std::string&)> fn) {
    Net().clicked.push_back(std::move(fn));
}
void SilverkiteSdk::ClearListeners() {
    Net().dismissed.clear();
    Net().clicked.clear();
}

REGISTER_COMPONENT(SilverkiteSdk);

}  // namespace gw::adsdk
