#pragma once
// The ad controller: a scene component with process-wide state. Its first start fetches the server copy of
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
#include "platform/adsdk/korvo.h"
#include "platform/core/link.h"

namespace gw {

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

    // --- Process-wide state ---
    static inline bool initialized = false;
    static inline bool AllowedSilverkiteInitialization = false;
    static inline Link<AdInitializer> intance;  // the latest started controller
    static inline Brand ApplicationUploadBrand = Brand::GroundworksGames;
    static inline float AD_SHOW_DELAY = 0;
    static inline double LastTime = -1;  // game time of the last moment that passed the delay gate
    static inline int TotalFailuresToTest = 10;
    static inline int CurrentFailureIndex = 0;
    static inline std::shared_ptr<adsdk::KorvoInterstitial> interstitial;
    static inline std::shared_ptr<adsdk::KorvoBanner> bannerView;
    // The server fetch runs once per process on an object kept across scene loads ("AdSettingsFetch"), so
    // leaving the scene that started it neither stops it nor starts a second one.
    static inline bool fetchStarted = false;
    // The fetch ended while no controller was running: the next controller to start initializes the ads.
    static inline bool fileLoadedWaiting = false;
    // The banner's wanted state, as the scenes last asked; and whether the network's banner failed (the
    // fallback banner stands in for it).
    static inline bool bannerHidden = false;
    static inline bool bannerFailed = false;

    // Icon ads, set by the ad settings document.
    static inline Array<IconAd> Icons;
    static inline float DelayPerIconAd = 0;

    // Start-up notices, set by the ad settings document and the notice decision.
    static inline bool ShouldShowUpdateDialogue = false;
    static inline int UpdateDialogueSkipCount = 0;
    static inline std::string UpdateDialogueText;
    static inline float UpdateDialogueVersion = 0;
    static inline bool WillShowUpdateDialogueOnMainMenu = false;
    static inline bool ShouldShowPrivacyDialogue = false;
    static inline std::string PrivacyDialogueText;
    static inline std::string PrivacyDialogueURL;
    static inline bool WillShowPrivacyDialogue = false;
    static inline bool ShouldShowInformationDialogue = false;
    static inline std::string InformationDialogueText;

    // Back to the state of a fresh process (tests).
    static void ResetProcessState();

    // The scene's controller is the one moments use from its creation on: other components raise
    // moments in their own starts, which may run before this one's.
    void OnCreate() override { intance = this; }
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
