#pragma once
// Keeps the DuVessa network's one pre-loaded interstitial. A scene instance configures the network at start.
#include <memory>

#include "platform/adsdk/du_vessa.h"
#include "platform/core/behaviour.h"

namespace gw {

class DuVessaAdHandler : public Behaviour {
public:
    // The pre-loaded interstitial or none; kept in the run's ad state (AdState::duVessaAd).
    static std::shared_ptr<adsdk::DuVessaInterstitial>& Ad();

    void OnStart() override;

    static void InitializeDuVessa();
    static void ConfigureAds();
    static void RequestAdInter();
    static void RequestAdCurrency();
    static bool HasPreloadedInter();
    static void PlayAd();
};

}  // namespace gw
