/*
 * Polls the ad networks each frame for a developer screen and lets a button trigger any one of
 * them by itself. OnFrame writes the readiness checks into the status labels. The network and
 * video buttons run their check again at the press instead of relying on what a label shows. When
 * nothing is ready the press ends early, for some networks after asking for a load, and the
 * outcome goes through Report to the log and the LastAction label.
 */
#include "shell/ads_test_scene.h"

#include "ads/ad_initializer.h"
#include "ads/du_vessa_ad_handler.h"
#include "ads/pelko_ad_handler.h"
#include "platform/adsdk/meri_vale.h"
#include "platform/adsdk/silverkite.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace gw {

namespace {

const char* Readiness(bool ready) {
    return ready ? "ready" : "loading";
}

void SetStatus(const Link<Text>& label, bool ready) {
    // A label left unset in the scene is skipped, so a screen with only some of the rows still
    // works.
    if (Text* t = label.get()) t->SetText(Readiness(ready));
}

}  // namespace

// The pointer is tested first because the state may hold no interstitial yet; the short circuit
// then keeps IsLoaded from being called through null.
bool AdsTestButtons::KorvoReady() {
    AdState& state = AdInitializer::State();
    return state.interstitial && state.interstitial->IsLoaded();
}
bool AdsTestButtons::SilverkiteReady() {
    return adsdk::SilverkiteSdk::HasInterstitial(adsdk::SilverkiteSdk::kDefaultLocation);
}
bool AdsTestButtons::TambaAdReady() {
    // The network throws while it is not initialized.
    try {
        return adsdk::TambaAds::IsReady();
    } catch (const std::exception&) {
        // A network that throws counts as not ready. OnFrame polls this every frame, so an
        // exception let through here would cut off the labels updated after it.
        return false;
    }
}
bool AdsTestButtons::MeriValeReady() {
    return adsdk::MeriVale::HasPreloadedInterstitial();
}
bool AdsTestButtons::DuVessaReady() {
    return DuVessaAdHandler::HasPreloadedInter();
}
bool AdsTestButtons::PelkoReady() {
    return PelkoAdHandler::HasCachedAd();
}

void AdsTestButtons::OnFrame() {
    SetStatus(KorvoStatus, KorvoReady());
    SetStatus(SilverkiteStatus, SilverkiteReady());
    SetStatus(TambaAdStatus, TambaAdReady());
    SetStatus(MeriValeStatus, MeriValeReady());
    SetStatus(DuVessaStatus, DuVessaReady());
    SetStatus(PelkoStatus, PelkoReady());
    // The video row asks the same question as ShowRewardedVideo, not TambaAdReady, so the two
    // Tamba rows can differ.
    SetStatus(VideoStatus, AdInitializer::CanShowTambaAdIncentivized());
}

// The log line is written in every case; the label is optional.
void AdsTestButtons::Report(const std::string& text) {
    log::Info("Ads test: {}", text);
    if (Text* t = LastAction.get()) t->SetText(text);
}

// Only a ready network is asked to show, so the policy's fallback to another network never hides which
// one was tried.
void AdsTestButtons::ShowKorvo() {
    if (!KorvoReady()) {
        // The press ends after this request. Nothing here shows the ad once it arrives, so the
        // button has to be pressed again when the label reads ready.
        AdInitializer::RequestInterstetial();
        Report("Korvo not loaded yet: asked it to load");
        return;
    }
    Report("Showing Korvo");
    AdInitializer::ShowKorvoIntestetial();
}

void AdsTestButtons::ShowSilverkite() {
    if (!SilverkiteReady()) {
        AdInitializer::CacheSilverkite();
        Report("Silverkite not cached yet: asked it to cache");
        return;
    }
    Report("Showing Silverkite");
    AdInitializer::ShowSilverkite();
}

void AdsTestButtons::ShowTambaAd() {
    if (!TambaAdReady()) {
        // Unlike the Korvo button, this one asks for no load; it only reports, and the player of
        // the test screen tries again later.
        Report("TambaAd not ready yet");
        return;
    }
    Report("Showing TambaAd");
    AdInitializer::ShowTambaAds();
}

void AdsTestButtons::ShowMeriVale() {
    if (!MeriValeReady()) {
        adsdk::MeriVale::PreloadInterstitial();
        Report("MeriVale not preloaded yet: asked it to preload");
        return;
    }
    Report("Showing MeriVale");
    AdInitializer::ShowMeriValeInterstetial();
}

void AdsTestButtons::ShowDuVessa() {
    if (!DuVessaReady()) {
        DuVessaAdHandler::RequestAdInter();
        Report("DuVessa not loaded yet: asked it to load");
        return;
    }
    Report("Showing DuVessa");
    AdInitializer::ShowDuVessaInterstetial();
}

void AdsTestButtons::ShowPelko() {
    if (!PelkoReady()) {
        Report("Pelko has no cached ad yet");
        return;
    }
    Report("Showing Pelko");
    AdInitializer::ShowPelkoAd();
}

void AdsTestButtons::ShowRewardedVideo() {
    if (!AdInitializer::CanShowTambaAdIncentivized()) {
        Report("No rewarded video ready yet");
        return;
    }
    Report("Showing the rewarded video");
    AdInitializer::ShowTambaAdIncentivized();
}

// The banner buttons have no readiness check, so the report records the request and not a
// confirmed result.
void AdsTestButtons::ShowBanner() {
    Report("Banner shown");
    AdInitializer::ShowBannerView();
}

void AdsTestButtons::HideBanner() {
    Report("Banner hidden");
    AdInitializer::HideBannerView();
}

REGISTER_COMPONENT(AdsTestButtons, KorvoStatus, SilverkiteStatus, TambaAdStatus, MeriValeStatus,
                   DuVessaStatus, PelkoStatus, VideoStatus, LastAction);
REGISTER_METHODS(AdsTestButtons, ShowKorvo, ShowSilverkite, ShowTambaAd, ShowMeriVale, ShowDuVessa, ShowPelko,
                 ShowRewardedVideo, ShowBanner, HideBanner);

}  // namespace gw
