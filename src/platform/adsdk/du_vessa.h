/*
 * Gives the game an event-driven ad network: static calls start the work, static handlers receive
 * the results, and ads travel as shared pointers. Each handler is a single slot read when its
 * event fires, so one assigned after a request still gets the answer. Configure has to come first,
 * because a request made before it ends in the failure event.
 */
#pragma once
// The DuVessa network: interstitials by zone, configured once with an app id, its zones and options.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gw::adsdk {

struct DuVessaAppOptions {
    bool gdprRequired = false;
    std::string userId;
    std::map<std::string, std::string> userMetadata;
};

struct DuVessaAdOptions {
    bool showPrePopup = false;
    bool showPostPopup = false;
};

struct DuVessaZone {
    std::string zoneId;
    bool enabled = true;
};

// Copies share one State, so showing or expiring one handle counts for all of them, and an ad can
// be shown only once.
class DuVessaInterstitial {
public:
    const std::string& zoneId() const { return zoneId_; }
    bool expired() const;
    // Shows the ad; an expired one is not shown.
    void Show();

    explicit DuVessaInterstitial(std::string zoneId);

private:
    std::string zoneId_;
    friend class DuVessa;
    struct State;
    std::shared_ptr<State> state_;
};

class DuVessa {
public:
    static void Configure(const std::string& appId, const std::vector<std::string>& zoneIds,
                          const DuVessaAppOptions& options);
    static bool isConfigured();
    static void RequestInterstitial(const std::string& zoneId, const DuVessaAdOptions& options = {});

    // Events, on the main thread.
    static inline std::function<void(const std::vector<DuVessaZone>& zones)> OnConfigurationCompleted;
    static inline std::function<void(std::shared_ptr<DuVessaInterstitial>)> OnInterstitialReceived;
    static inline std::function<void(const std::string& zoneId)> OnRequestInterstitialFailed;
    static inline std::function<void(std::shared_ptr<DuVessaInterstitial>)> OnOpened;
    static inline std::function<void(std::shared_ptr<DuVessaInterstitial>)> OnClosed;
    // Fires for an ad that was never shown while some handle to it still exists, and only if the
    // network's expiry time is above 0.
    static inline std::function<void(std::shared_ptr<DuVessaInterstitial>)> OnExpiring;
    static inline std::function<void(const std::string& zoneId, bool success, const std::string& name,
                                     int amount)>
        OnRewardGranted;
    static inline std::function<void(const std::string& type, const std::string& message)> OnCustomMessage;
    static inline std::function<void(const std::string& zoneId, bool available)> OnAdAvailabilityChange;

    static void Reset();  // tests: forgets configuration, events and pending ads
};

}  // namespace gw::adsdk
