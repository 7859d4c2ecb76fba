/*
 * Lets game code own its ads as objects, with handlers set per object and called from simulation
 * timers and overlay closes. Handlers should be in place before LoadAd(), and the object must stay
 * alive to hear the result, since destroying it silences them.
 */
#pragma once
// The Korvo network: an interstitial and the banner.
#include <functional>
#include <memory>
#include <string>

#include "platform/adsdk/ad_simulation.h"

namespace gw::adsdk {

class KorvoInterstitial {
public:
    explicit KorvoInterstitial(std::string adUnitId);
    ~KorvoInterstitial();
    // The shared state points back at this object, so a copy would share a state whose callbacks
    // reach only the first one.
    KorvoInterstitial(const KorvoInterstitial&) = delete;
    KorvoInterstitial& operator=(const KorvoInterstitial&) = delete;

    void LoadAd();
    bool IsLoaded() const;
    void Show();
    const std::string& adUnitId() const { return adUnitId_; }

    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& error)> OnAdFailedToLoad;
    std::function<void()> OnAdClosed;

private:
    struct State;
    std::string adUnitId_;
    std::shared_ptr<State> state_;
};

enum class KorvoAdSize { SmartBanner };  // full screen width
enum class KorvoAdPosition { Top, Bottom };

class KorvoBanner {
public:
    KorvoBanner(std::string adUnitId, KorvoAdSize size, KorvoAdPosition position);
    ~KorvoBanner();
    KorvoBanner(const KorvoBanner&) = delete;
    KorvoBanner& operator=(const KorvoBanner&) = delete;

    void LoadAd();
    void Show();
    // The banner stays loaded, so a later Show() opens a new strip without another load.
    void Hide();
    bool shown() const;  // on screen now
    bool loaded() const;
    const std::string& adUnitId() const { return adUnitId_; }

    // The banner has no loaded event: a fill puts it on screen by itself unless it was hidden.
    std::function<void(const std::string& error)> OnAdFailedToLoad;

private:
    struct State;
    std::string adUnitId_;
    std::shared_ptr<State> state_;
};

}  // namespace gw::adsdk
