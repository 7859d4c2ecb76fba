/*
 * Passes the configured Pelko identifiers to the network's SDK and logs its events. It keeps no
 * state of its own: whether an ad is ready is asked of the SDK on each call.
 */
#include "ads/pelko_ad_handler.h"

#include "ads/vant_settings.h"
#include "platform/adsdk/pelko.h"
#include "platform/core/log.h"

namespace gw {

void PelkoAdHandler::Initialize() {
    const std::string appId = VANTSettings::getPELKO_APP_ID_ANDROID();
    log::Info("Register Pelko Android ID  With {}", appId);
    // The handlers are set before Init, so that events raised during initialization are logged
    // too.
    adsdk::Pelko::OnAdStart = [](const std::string& placement) { log::Info("Pelko ad started {}", placement); };
    adsdk::Pelko::OnAdFinished = [](const std::string& placement, bool finished) {
        log::Info("Pelko ad {} {}", placement, finished ? "finished" : "ended early");
    };
    adsdk::Pelko::OnAdPlayableChanged = [](bool playable, const std::string& placement) {
        log::Info("Pelko ad playable {} {}", playable, placement);
    };
    adsdk::Pelko::OnInitialized = [] { log::Info("Pelko initialized"); };
    adsdk::Pelko::Init(appId);
}

bool PelkoAdHandler::HasCachedAd() {
    const std::string placement = VANTSettings::getPELKO_PLACEMENT_REFERENCE_ID_ANDROID();
    log::Info("Testing Cached Ad With Placement Reference Android ID: {}", placement);
    return adsdk::Pelko::IsAdPlayable(placement);
}

// Plays without asking HasCachedAd, so a caller that needs another network as a fallback has to
// ask first.
void PelkoAdHandler::ShowVideoAd() { adsdk::Pelko::PlayAd(VANTSettings::getPELKO_PLACEMENT_REFERENCE_ID_ANDROID()); }

}  // namespace gw
