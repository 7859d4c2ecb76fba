#pragma once
// The ad controller: a scene component with state kept for the whole run (AdState). Its first start fetches the server copy of
// the ad settings; when that ends the networks are initialized once for the run. It serves the ten ad moments
// (skip counts, weighted draw, delay gate, failure ring) and the per-network show operations.
//
// The start-up notice decision and the notice fields belong with the notices (startup notice files); the
// rewarded video and icon ad list with the icon ads; both are defined next to those components.
#include <functional>
#include <memory>
#include <string>

#include "ads/advertisement_types.h"
#include "ads/vant_settings.h"
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/adsdk/du_vessa.h"
#include "platform/adsdk/korvo.h"
#include "platform/core/link.h"
#include "platform/core/system.h"

namespace gw {

class AdInitializer;

// What the ad controller keeps for the whole run, across scene loads: the moments' gate and failure count,
// the network objects, the banner's wanted state, the icon ads and the start-up notices. One per engine,
// owned by its AdSystem, so a new engine (a test's world) starts from these defaults.
struct AdState {
    bool initialized = false;
    bool AllowedSilverkiteInitialization = false;
    Link<AdInitializer> intance;  // the latest started controller
    Brand ApplicationUploadBrand = Brand::GroundworksGames;
    float AD_SHOW_DELAY = 0;
    double LastTime = -1;  // game time of the last moment that passed the delay gate
    int TotalFailuresToTest = 10;
    int CurrentFailureIndex = 0;
    std::shared_ptr<adsdk::KorvoInterstitial> interstitial;
    std::shared_ptr<adsdk::KorvoBanner> bannerView;
    // The server fetch runs once per run on an object kept across scene loads ("AdSettingsFetch"), so
    // leaving the scene that started it neither stops it nor starts a second one.
    bool fetchStarted = false;
    // The fetch ended while no controller was running: the next controller to start initializes the ads.
    bool fileLoadedWaiting = false;
    // The banner's wanted state, as the scenes last asked; and whether the network's banner failed (the
    // fallback banner stands in for it).
    bool bannerHidden = false;
    bool bannerFailed = false;

    // Icon ads, set by the ad settings document.
    Array<IconAd> Icons;
    float DelayPerIconAd = 0;

    // Start-up notices, set by the ad settings document and the notice decision.
    bool ShouldShowUpdateDialogue = false;
    int UpdateDialogueSkipCount = 0;
    std::string UpdateDialogueText;
    float UpdateDialogueVersion = 0;
    bool WillShowUpdateDialogueOnMainMenu = false;
    bool ShouldShowPrivacyDialogue = false;
    std::string PrivacyDialogueText;
    std::string PrivacyDialogueURL;
    bool WillShowPrivacyDialogue = false;
    bool ShouldShowInformationDialogue = false;
    std::string InformationDialogueText;
    // The DuVessa network's one pre-loaded interstitial (DuVessaAdHandler::Ad).
    std::shared_ptr<adsdk::DuVessaInterstitial> duVessaAd;
};

// Owns the ad state for as long as its engine runs; made by the engine on the first ask.
class AdSystem : public EngineSystem {
public:
    AdState state;
};

class AdInitializer : public Behaviour {
public:
    // --- Designer fields ---
    Link<GameObject> IconAdGO;  // the icon-ad template, instantiated at moments with an icon-ad entry
    // Copied from VANTSettings by InitializeIds.
    std::string NIMBO_API_ANDROID;
    std::string NIMBO_API_IOS;
    std::string TAMBA_ADS;
    std::string TAMBA_PROJECT_ID;
    std::string adUnitId;
    std::string adUnitIdIntestetial;

    // The run's ad state (see AdState), kept by the running engine.
    static AdState& State();

    // The scene's controller is the one moments use from its creation on: other components raise
    // moments in their own starts, which may run before this one's.
    void OnCreate() override { State().intance = this; }
    void OnStart() override;
    static constexpr const char* kFetchObjectName = "AdSettingsFetch";

    // --- Start-up ---
    static void AdFileDidLoaded();
    void InitializeIds();
    static void InitializeIdsStatic();
    void LoadAds();
    static void LoadAdsStatic();
    // Which start-up notices are due this run; part of LoadAds (defined with the notices).
    static void DecideStartUpNotices();

    // --- The ten moments ---
    static void ShowGameStartedAdd();
    static void ShowStartButtonPressAdd();
    static void ShowSelectionScreenEntredAd();
    static void ShowGamePlayStartAdd();
    static void ShowGamePausedAdd();
    static void ShowGameCompleteScreenAdd();
    static void ShowGameFaillScreenAdd();
    static void ShowBackToMainMenuScreenAdd();
    static void ShowMainMenuExitDialogueAdd();
    static void ShowGameplayExitDialogueAdd();
    void ShowGameStartedAddNonStatic() { ShowGameStartedAdd(); }
    void ShowStartButtonPressAddNonStatic() { ShowStartButtonPressAdd(); }
    void ShowSelectionScreenEntredAdNonStatic() { ShowSelectionScreenEntredAd(); }
    void ShowGamePlayStartAddNonStatic() { ShowGamePlayStartAdd(); }
    void ShowGamePausedAddNonStatic() { ShowGamePausedAdd(); }
    void ShowGameCompleteScreenAddNonStatic() { ShowGameCompleteScreenAdd(); }
    void ShowGameFaillScreenAddNonStatic() { ShowGameFaillScreenAdd(); }
    void ShowBackToMainMenuScreenAddNonStatic() { ShowBackToMainMenuScreenAdd(); }
    void ShowMainMenuExitDialogueAddNonStatic() { ShowMainMenuExitDialogueAdd(); }
    void ShowGameplayExitDialogueAddNonStatic() { ShowGameplayExitDialogueAdd(); }

    // --- Policy ---
    static void ShowAdWithEventType(AdvertisementEventType type);
    static void ShowAdWithAdEvent(AdvertisementType type);
    static void ShowAdWithAdEventUnconditionally(AdvertisementType type);
    static bool IncrementAndTestFailure();
    static AdvertisementType FindNextAdEventToShowOnAdEventFailure(AdvertisementType type);
    static void ShowAdOnAdFailure(AdvertisementType type);
    static void ShowIconAdWithEventType(AdvertisementEventType type);
    static void ShowIconAd();
    static void LogNimboEvent(const std::string& name);

    // --- Networks ---
    static void ShowKorvoIntestetial();
    static void ShowSilverkite();
    static void ShowTambaAds();
    static void ShowMeriValeInterstetial();
    static void ShowDuVessaInterstetial();
    static void ShowPelkoAd();
    static void CacheSilverkite();

    static void CreateInterstitial();
    static void RequestInterstetial();
    static void OnInterClosed();
    static void OnInterDidLoaded();
    static void OnInterFailedToLoad();

    static void ShowBannerView();
    static void HideBannerView();
    static void OnBannerFailedToLoad();
    void ShowBannerViewNonStatic() { ShowBannerView(); }
    void HideBannerViewNonStatic() { HideBannerView(); }
    void StartGamePlay() { HideBannerView(); }

    // --- Rewarded video (defined with the icon ads and rewarded video) ---
    static bool CanShowTambaAdIncentivized();
    static void ShowTambaAdIncentivizedGetCoins();
    static void ShowTambaAdIncentivized();
    static void ShowTambaAdIncentivized(std::function<void(bool)> onVideoPlayed);
    static void PurchaseCoinsVideoPlay();

    // --- Links ---
    // The game's own store page, for the rate-us buttons of the menu and of this object.
    static void OpenStorePage();
    void RateUsButtonPress();
    void PrivacyPolicyButtonPress();
    void ShowSilverkiteMoreApps();
    void FBButtonClick();
    void TwitterButtonClick();
    void GPlusButtonClick();
    void StoreSceneEntred();
    static std::string GetbundleVersion();
    static std::string GetbundleIdentifier();
    static std::string GetproductName();
};

// Carries the server fetch of the ad settings across scene loads (its object is kept); nothing else.
class AdSettingsFetch : public Behaviour {};

}  // namespace gw
