/*
 * Keeps one DuVessa interstitial ready to show. OnStart installs the SDK callbacks and then
 * configures the SDK; once configuration reports at least one zone, the first interstitial is
 * requested. A received ad goes into a slot held in AdInitializer's state, which PlayAd reads to
 * show it. Showing an ad and closing it both ask for a new one.
 */
#include "ads/du_vessa_ad_handler.h"

#include "ads/ad_initializer.h"
#include "ads/vant_settings.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "settings/constants.h"

namespace gw {

REGISTER_COMPONENT(DuVessaAdHandler);

// Returns a reference, so callbacks can replace or reset the shared slot in place.
std::shared_ptr<adsdk::DuVessaInterstitial>& DuVessaAdHandler::Ad() { return AdInitializer::State().duVessaAd; }

// Callbacks go in before Configure, so its completion report finds a handler to start the first
// request.
void DuVessaAdHandler::OnStart() {
    InitializeDuVessa();
    ConfigureAds();
}

// The lambdas capture nothing and reach the ad through static members, so they do not depend on a
// particular component instance.
void DuVessaAdHandler::InitializeDuVessa() {
    using adsdk::DuVessa;
    DuVessa::OnConfigurationCompleted = [](const std::vector<adsdk::DuVessaZone>& zones) {
        log::Info("DuVessa configuration completed");
        if (zones.empty())
            log::Info("No Zone Added");
        else
            RequestAdInter();
    };
    DuVessa::OnInterstitialReceived = [](std::shared_ptr<adsdk::DuVessaInterstitial> ad) {
        // Read the zone before the move below empties the pointer; a null ad logs an empty zone.
        log::Info("DuVessa interstitial received for zone {}", ad ? ad->zoneId() : std::string());
        Ad() = std::move(ad);
    };
    DuVessa::OnRequestInterstitialFailed = [](const std::string& zone) {
        log::Info("DuVessa interstitial request failed for zone {}", zone);
    };
    DuVessa::OnOpened = [](std::shared_ptr<adsdk::DuVessaInterstitial>) { log::Info("DuVessa interstitial opened"); };
    DuVessa::OnClosed = [](std::shared_ptr<adsdk::DuVessaInterstitial>) {
        log::Info("DuVessa interstitial closed");
        RequestAdInter();
    };
    DuVessa::OnExpiring = [](std::shared_ptr<adsdk::DuVessaInterstitial>) {
        log::Info("DuVessa interstitial expiring");
        // With the slot empty, HasPreloadedInter turns false and PlayAd returns without showing
        // the expired ad.
        Ad().reset();
    };
    DuVessa::OnRewardGranted = [](const std::string& zone, bool success, const std::string& name, int amount) {
        log::Info("DuVessa reward {} {} x{} in zone {}", success ? "granted" : "refused", name, amount, zone);
    };
    DuVessa::OnCustomMessage = [](const std::string& type, const std::string& message) {
        log::Info("DuVessa message {}: {}", type, message);
    };
    DuVessa::OnAdAvailabilityChange = [](const std::string& zone, bool available) {
        log::Info("DuVessa zone {} available {}", zone, available);
    };
}

void DuVessaAdHandler::ConfigureAds() {
    log::Info("Configuring DuVessa with zone {}", Constants::InterstitialZoneID);
    adsdk::DuVessaAppOptions options;
    options.gdprRequired = false;
    adsdk::DuVessa::Configure(Constants::AppID, {Constants::InterstitialZoneID}, options);
}

void DuVessaAdHandler::RequestAdInter() {
    log::Info("**** Request Ad  Interstetial Zone****");
    adsdk::DuVessaAdOptions options;
    options.showPrePopup = false;
    options.showPostPopup = false;
    adsdk::DuVessa::RequestInterstitial(Constants::InterstitialZoneID, options);
}

void DuVessaAdHandler::RequestAdCurrency() {
    adsdk::DuVessaAdOptions options;
    options.showPrePopup = false;
    options.showPostPopup = false;
    adsdk::DuVessa::RequestInterstitial(Constants::CurrencyZoneID, options);
}

bool DuVessaAdHandler::HasPreloadedInter() { return Ad() != nullptr; }

void DuVessaAdHandler::PlayAd() {
    if (!Ad()) return;
    log::Info("DuVessa APP ID{}", Constants::AppID);
    // Copies the pointer rather than referring to the slot, so the ad stays alive if a callback
    // resets or replaces the slot during Show.
    const auto ad = Ad();
    ad->Show();
    RequestAdInter();
}

}  // namespace gw
