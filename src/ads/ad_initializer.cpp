/*
 * Starts the game's ad networks once, then answers moments such as a pause or a finished level
 * with a full-screen ad and perhaps an icon ad. The first controller to start launches an online
 * settings fetch; once that has finished, the ids are copied from the settings and the networks
 * are started with them. For a moment, AdvertisementHandler names the network, a minimum delay
 * decides whether to try it, and a network with nothing ready passes on to the next until a
 * failure counter reaches its limit. The shared state belongs to the engine, not to a controller,
 * so it carries over from scene to scene.
 */
#include "ads/ad_initializer.h"

#include <cstdlib>
#include <exception>

#include "ads/ad_rating_events.h"
#include "ads/advertisement_handler.h"
#include "ads/du_vessa_ad_handler.h"
#include "ads/icon_ad_handler.h"
#include "ads/pelko_ad_handler.h"
#include "platform/adsdk/ad_simulation.h"
#include "platform/adsdk/meri_vale.h"
#include "platform/adsdk/nimbo_analytics.h"
#include "platform/adsdk/silverkite.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/net/open_url.h"
#include "platform/storage/player_state.h"
#include "settings/constants.h"
#include "settings/vant_gameplay_settings.h"

namespace gw {

REGISTER_COMPONENT(AdInitializer, IconAdGO, NIMBO_API_ANDROID, NIMBO_API_IOS, TAMBA_ADS, TAMBA_PROJECT_ID, adUnitId,
                   adUnitIdIntestetial);
REGISTER_COMPONENT(AdSettingsFetch);
REGISTER_METHODS(AdInitializer, ShowGameStartedAddNonStatic, ShowStartButtonPressAddNonStatic,
                 ShowSelectionScreenEntredAdNonStatic, ShowGamePlayStartAddNonStatic, ShowGamePausedAddNonStatic,
                 ShowGameCompleteScreenAddNonStatic, ShowGameFaillScreenAddNonStatic,
                 ShowBackToMainMenuScreenAddNonStatic, ShowMainMenuExitDialogueAddNonStatic,
                 ShowGameplayExitDialogueAddNonStatic, ShowBannerViewNonStatic, HideBannerViewNonStatic, StartGamePlay,
                 RateUsButtonPress, PrivacyPolicyButtonPress, ShowSilverkiteMoreApps, FBButtonClick,
                 TwitterButtonClick, GPlusButtonClick, StoreSceneEntred);

namespace {

const char* BoolText(bool b) { return b ? "True" : "False"; }

// The Silverkite SDK object may be placed in a scene and wake up before the document's ids are applied; the
// gate keeps it from initializing the network until LoadAds allows it. Installed before any scene exists.
const bool kSilverkiteGateInstalled = [] {
    // State() needs an engine to hold the state, so TryGet is asked first; with no engine the
    // answer is simply no.
    adsdk::SilverkiteSdk::initializationGate = [] {
        return Engine::TryGet() && AdInitializer::State().AllowedSilverkiteInitialization;
    };
    return true;
}();

// The failure step shared by the network show operations.
void FailureStep(AdvertisementType failed) {
    // The failure just met is counted before the test. The fallback may fail too and come back
    // here, and it is the rising counter that keeps this chain finite.
    if (AdInitializer::IncrementAndTestFailure())
        AdInitializer::ShowAdOnAdFailure(failed);
    else
        log::Info("Reached Failure Limit, NO AD SHOWN");
}

}  // namespace

AdState& AdInitializer::State() {
    (void)kSilverkiteGateInstalled;
    // The engine owns the AdSystem, so callers share one state for as long as that engine lives.
    // Don't keep the reference beyond it.
    return Engine::Get().OwnedSystem<AdSystem>().state;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

void AdInitializer::OnStart() {
    AdState& state = State();
    // The controller that started last takes over, so the static steps that go through intance use
    // its fields and its icon template.
    state.intance = this;
    // The settings arrived while no controller was alive, and this one finishes the start-up that
    // AdFileDidLoaded put off. The flag is cleared first so that it happens once.
    if (state.fileLoadedWaiting) {
        state.fileLoadedWaiting = false;
        AdFileDidLoaded();
        return;
    }
    // Stops later controllers from fetching again. fetchStarted covers the time in which the fetch
    // is still running and initialized is not yet set.
    if (state.initialized || state.fetchStarted) return;
    try {
        state.ApplicationUploadBrand = VANTSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID();
        AdvertisementHandler& handler = AdvertisementHandler::GetInstance();
        log::Info("Tryng Onlien File Read");
        GameObject& owner = Scene::Current().CreateObject(kFetchObjectName);
        // The fetch has an object of its own that survives scene changes, so leaving this scene
        // does not cut it off.
        owner.KeepOnSceneLoad();
        AdSettingsFetch& fetch = owner.AddComponent<AdSettingsFetch>();
        // Set before the routine starts, so a controller that appears meanwhile leaves the fetch
        // alone. If an earlier step throws, the flag stays false and the next controller tries
        // again.
        state.fetchStarted = true;
        fetch.StartRoutine(handler.LoadAdvertisementSettingsOnline());
        log::Info("Ads Are Initialized {}", BoolText(state.initialized));
    } catch (const std::exception& e) {
        log::Error("Error Initializing Ads");
        log::Error("{}", e.what());
    }
}

void AdInitializer::AdFileDidLoaded() {
    AdState& state = State();
    // The controller may have gone with its scene while the fetch was running. Ids and networks
    // are set up through a controller, so the work then waits for the next OnStart.
    if (!state.intance.get()) {
        state.fileLoadedWaiting = true;
        log::Info("Ad settings fetched; the ads start with the next ad controller");
        return;
    }
    // The order matters: LoadAds hands the networks the ids that InitializeIds stores in the
    // controller's fields and in Constants.
    InitializeIdsStatic();
    log::Info("All Ad Ids Are Initialized");
    LoadAdsStatic();
    log::Info("All Ads Are Instantiated");
}

// This and LoadAdsStatic need a live controller in intance; AdFileDidLoaded tests for one before
// it calls them.
void AdInitializer::InitializeIdsStatic() { State().intance->InitializeIds(); }
void AdInitializer::LoadAdsStatic() { State().intance->LoadAds(); }

void AdInitializer::InitializeIds() {
    AdState& state = State();
    // The settings replace whatever a scene had set in these registered fields.
    NIMBO_API_ANDROID = VANTSettings::getNIMBO_API_ANDROID();
    NIMBO_API_IOS = VANTSettings::getNIMBO_API_IOS();
    TAMBA_ADS = VANTSettings::getTAMBA_ADS_ANDROID();
    TAMBA_PROJECT_ID = VANTSettings::getTAMBA_PROJECT_ID_ANDROID();
    adUnitId = VANTSettings::getAD_UNIT_ID_ANDROID();
    adUnitIdIntestetial = VANTSettings::getAD_UNIT_ID_INTERSTETIAL_ANDROID();
    state.AD_SHOW_DELAY = VANTSettings::getAD_SHOW_DELAY();
    log::Info("Delay in Ads{:g}", state.AD_SHOW_DELAY);
    // Read again because OnStart took its value before the fetch. LoadAds picks the MeriVale key
    // by it.
    state.ApplicationUploadBrand = VANTSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID();
    Constants::AppID = VANTSettings::getDUVESSA_APP_ID_ANDROID();
    Constants::InterstitialZoneID = VANTSettings::getDUVESSA_APP_ZONE_ID_ANDROID();
    log::Info("InterstitialZoneID ID {}", Constants::InterstitialZoneID);
}

void AdInitializer::LoadAds() {
    AdState& state = State();
    AdvertisementHandler& handler = AdvertisementHandler::GetInstance();
    // Keys and signatures are secrets of the account: named, never shown.
    log::Info("Register Korvo Banner ID {}", adUnitId);
    log::Info("Register Korvo Interstetial ID {}", adUnitIdIntestetial);
    log::Info("Register Silverkite App ID {}", handler.SilverkiteAppID);
    log::Info("Register TambaAd Game ID {}", TAMBA_ADS);
    log::Info("Register TambaAd Project ID {}", TAMBA_PROJECT_ID);
    log::Info("Register MeriVale SDK key of {}", EnumName(state.ApplicationUploadBrand));
    log::Info("Register DuVessa App ID {} Zone ID {}", Constants::AppID, Constants::InterstitialZoneID);
    log::Info("Register Pelko App ID {}", VANTSettings::getPELKO_APP_ID_ANDROID());
    log::Info("Register Nimbo analytics key");

    state.initialized = true;

    DecideStartUpNotices();

    // Silverkite: one created before now never initialized the network, so it is replaced.
    state.AllowedSilverkiteInitialization = true;
    // The allowance is set before this point because Create would otherwise meet a closed gate
    // again. The app id and signature are likewise in place before Create.
    adsdk::SilverkiteSdk::DestroyInstance();
    adsdk::SilverkiteSdk::SetAppId(handler.SilverkiteAppID);
    adsdk::SilverkiteSdk::SetAppSignature(handler.SilverkiteAppSignature);
    adsdk::SilverkiteSdk::Create();
    const std::string location = adsdk::SilverkiteSdk::kDefaultLocation;
    adsdk::SilverkiteSdk::CacheMoreApps(location);
    adsdk::SilverkiteSdk::CacheInPlay(location);
    log::Info("I am Caching Silverkite");
    adsdk::SilverkiteSdk::CacheInterstitial(location);
    // A dismissed or clicked ad is replaced at once, so that a later moment can find one ready.
    // The callbacks capture nothing and so do not depend on this controller staying alive.
    adsdk::SilverkiteSdk::AddDidDismissInterstitial([](const std::string&) { CacheSilverkite(); });
    adsdk::SilverkiteSdk::AddDidClickInterstitial([](const std::string&) { CacheSilverkite(); });

    // MeriVale
    adsdk::MeriVale::SetSdkKey(VANTSettings::Instance().MeriValeSdkKeyFor(state.ApplicationUploadBrand));
    adsdk::MeriVale::Initialize();
    // ShowMeriValeInterstetial shows only an ad that is already loaded, so the first one is
    // requested here.
    adsdk::MeriVale::PreloadInterstitial();
    adsdk::MeriVale::SetAdPosition(adsdk::MeriVale::HorizontalPosition::Left, adsdk::MeriVale::VerticalPosition::Top);

    DuVessaAdHandler::InitializeDuVessa();
    DuVessaAdHandler::ConfigureAds();
    PelkoAdHandler::Initialize();

    // The desktop build has no screen lock to hold off; phones keep the screen on while playing.
    log::Info("Screen set to never sleep");

    adsdk::NimboAnalytics::StartSession(NIMBO_API_ANDROID);

    log::Info("Adinitializer Initialized {}", BoolText(state.initialized));
    log::Info("Initializing Ads");

    adsdk::TambaAds::Initialize(TAMBA_ADS, false);

    // The SDK objects go with the engine that owns this state, so before the simulation that serves them.
    adsdk::AdSimulation::Get();

    CreateInterstitial();
    state.bannerView = std::make_shared<adsdk::KorvoBanner>(adUnitId, adsdk::KorvoAdSize::SmartBanner,
                                                      adsdk::KorvoAdPosition::Top);
    // Attached before LoadAd, so that even a failure reported straight away brings up the MeriVale
    // banner.
    state.bannerView->OnAdFailedToLoad = [](const std::string&) { OnBannerFailedToLoad(); };
    log::Info("Requesting Banner");
    state.bannerView->LoadAd();
    // A scene may have asked for no banner before this one existed; the remembered wish is applied
    // now.
    if (state.bannerHidden) state.bannerView->Hide();

    const int total = VANTGameplaySettings::getTotalNoOfLevels();
    log::Info("Total Levels {}", total);
    PlayerState::SetInt("TotalLevels", total);
}

// ---------------------------------------------------------------------------------------------------------
// The ten moments

void AdInitializer::ShowGameStartedAdd() {
    log::Info("Game start");
    ShowAdWithEventType(AdvertisementEventType::GameStart);
    // The icon ad has its own yes or no for each moment, and the delay that limits full-screen ads
    // does not hold it back.
    ShowIconAdWithEventType(AdvertisementEventType::GameStart);
}

void AdInitializer::ShowStartButtonPressAdd() {
    ShowAdWithEventType(AdvertisementEventType::PlayButtonPress);
    AdRatingEvents::Raise("StartButtonPress");
    ShowIconAdWithEventType(AdvertisementEventType::PlayButtonPress);
}

void AdInitializer::ShowSelectionScreenEntredAd() {
    ShowAdWithEventType(AdvertisementEventType::SelectionScene);
    ShowIconAdWithEventType(AdvertisementEventType::SelectionScene);
}

void AdInitializer::ShowGamePlayStartAdd() {
    AdRatingEvents::Raise("GameStart");
    // With SelectedLevel at 3 the event is "GamePlay Start 3", to which LogNimboEvent adds the
    // version.
    LogNimboEvent("GamePlay Start " + std::to_string(PlayerState::GetInt("SelectedLevel")));
    ShowAdWithEventType(AdvertisementEventType::GameplayStart);
    // Trouble in the analytics is logged and goes no further, so the icon ad below still gets its
    // turn.
    try {
        // A level can start again without a trip to the main menu, so a session may still be open;
        // it is ended before the new one begins.
        adsdk::NimboAnalytics::EndTimedEvent("GameplayStart Session");
        adsdk::NimboAnalytics::BeginTimedEvent("GameplayStart Session");
    } catch (const std::exception& e) {
        log::Error("Loging Nimbo {}", e.what());
    }
    ShowIconAdWithEventType(AdvertisementEventType::GameplayStart);
}

void AdInitializer::ShowGamePausedAdd() {
    ShowAdWithEventType(AdvertisementEventType::GamePause);
    ShowIconAdWithEventType(AdvertisementEventType::GamePause);
}

void AdInitializer::ShowGameCompleteScreenAdd() {
    AdRatingEvents::Raise("GameComplete");
    ShowAdWithEventType(AdvertisementEventType::GameComplete);
    ShowIconAdWithEventType(AdvertisementEventType::GameComplete);
}

void AdInitializer::ShowGameFaillScreenAdd() {
    AdRatingEvents::Raise("GameFail");
    ShowAdWithEventType(AdvertisementEventType::GameFail);
    ShowIconAdWithEventType(AdvertisementEventType::GameFail);
}

void AdInitializer::ShowBackToMainMenuScreenAdd() {
    ShowAdWithEventType(AdvertisementEventType::GameplayHome);
    ShowIconAdWithEventType(AdvertisementEventType::GameplayHome);
    try {
        // Closes the session that ShowGamePlayStartAdd opened. This comes last, after both ads
        // have been asked for.
        adsdk::NimboAnalytics::EndTimedEvent("GameplayStart Session");
    } catch (const std::exception& e) {
        log::Error("Loging Nimbo {}", e.what());
    }
}

void AdInitializer::ShowMainMenuExitDialogueAdd() {
    ShowAdWithEventType(AdvertisementEventType::MainMenuExitDialogue);
    AdRatingEvents::Raise("MainMenuExit");
    ShowIconAdWithEventType(AdvertisementEventType::MainMenuExitDialogue);
}

void AdInitializer::ShowGameplayExitDialogueAdd() {
    ShowAdWithEventType(AdvertisementEventType::GameplayExitDialogue);
    AdRatingEvents::Raise("GameplayExit");
    ShowIconAdWithEventType(AdvertisementEventType::GameplayExitDialogue);
}

// ---------------------------------------------------------------------------------------------------------
// Policy

void AdInitializer::ShowAdWithEventType(AdvertisementEventType type) {
    const std::string name = EnumName(type);
    log::Info("Trying To Show Ad{}", name);
    // Each moment starts with a full allowance of failures, which all the fallbacks tried under it
    // share.
    State().CurrentFailureIndex = 0;
    // Logged before an ad is chosen, so the event counts moments reached and not ads shown.
    LogNimboEvent(name);
    const AdvertisementType ad = AdvertisementHandler::GetInstance().GetAdTypeToShowAtAdEvent(type);
    ShowAdWithAdEvent(ad);
}

void AdInitializer::ShowAdWithAdEvent(AdvertisementType type) {
    AdState& state = State();
    log::Info("Trying To Show Ad{}", EnumName(type));
    // NONE ends in a switch case that does nothing. Leaving before LastTime is touched means a
    // moment without an ad does not use up the delay.
    if (type == AdvertisementType::NONE) {
        ShowAdWithAdEventUnconditionally(type);
        return;
    }
    log::Info("showing any add");
    const double now = Time::time();
    // A LastTime of -1 means no earlier attempt, and the clock itself is then the elapsed time.
    // With a delay of 30, a first moment at 10 s is refused with 20 s to wait, and one at 31 s
    // passes; exactly 30 is still refused.
    const double elapsed = state.LastTime == -1 ? now : now - state.LastTime;
    if (elapsed > state.AD_SHOW_DELAY) {
        // The time is taken before the ad is known to appear, so an attempt in which the networks
        // all fail starts the delay afresh too.
        state.LastTime = now;
        log::Info("Time Difference Between Last Ad Call is {:g} AD_SHOW_DELAY {:g}", elapsed, state.AD_SHOW_DELAY);
        ShowAdWithAdEventUnconditionally(type);
    } else {
        log::Info("Cannot Show Ad This Time. Please Wait {:g} (s)", state.AD_SHOW_DELAY - elapsed);
    }
}

// Fallbacks enter here and not through ShowAdWithAdEvent: LastTime has just been set for this
// moment, so the delay test would turn them away.
void AdInitializer::ShowAdWithAdEventUnconditionally(AdvertisementType type) {
    log::Info("Trying To Show Ad{}", EnumName(type));
    switch (type) {
        case AdvertisementType::Korvo: ShowKorvoIntestetial(); break;
        case AdvertisementType::Silverkite: ShowSilverkite(); break;
        case AdvertisementType::TambaAd: ShowTambaAds(); break;
        case AdvertisementType::MeriVale: ShowMeriValeInterstetial(); break;
        case AdvertisementType::DuVessa: ShowDuVessaInterstetial(); break;
        case AdvertisementType::Pelko: ShowPelkoAd(); break;
        // Neither value shows anything or counts as a failure, so a fallback that lands on one of
        // them ends the chain quietly.
        case AdvertisementType::NONE:
        case AdvertisementType::IconAd: break;
    }
}

bool AdInitializer::IncrementAndTestFailure() {
    AdState& state = State();
    // With a limit of 3, the first and second failures return true and allow another network,
    // while the third returns false and ends the search.
    ++state.CurrentFailureIndex;
    log::Info("Ads Failed Till Now {}", state.CurrentFailureIndex);
    return state.CurrentFailureIndex < state.TotalFailuresToTest;
}

AdvertisementType AdInitializer::FindNextAdEventToShowOnAdEventFailure(AdvertisementType type) {
    const Array<AdvertisementType>& stack = AdvertisementHandler::GetInstance().FailureStack;
    // The entry after the first match is next, wrapping at the end: in a stack of three, index 2
    // is followed by index 0. A network listed twice is always followed by the successor of its
    // first entry, and a stack of one gives the same network again.
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (stack.at(i) == type) return stack.at((i + 1) % stack.size());
    // Reached when the type is not in the stack, which includes an empty stack; the loop body does
    // not run then, so there is no division by zero.
    return AdvertisementType::Pelko;
}

void AdInitializer::ShowAdOnAdFailure(AdvertisementType type) {
    const AdvertisementType next = FindNextAdEventToShowOnAdEventFailure(type);
    log::Info("Next Ad To Show After Failure of {} is {}", EnumName(type), EnumName(next));
    // The network's show method may fail in turn and call back into this one, so the calls nest
    // one level deeper for each failure.
    ShowAdWithAdEventUnconditionally(next);
}

void AdInitializer::ShowIconAdWithEventType(AdvertisementEventType type) {
    if (AdvertisementHandler::GetInstance().TestExistanceIconAdAtAdEvent(type)) ShowIconAd();
}

void AdInitializer::ShowIconAd() {
    // Callers change scenes right after a moment; a missing template must not stop them.
    AdInitializer* controller = State().intance.get();
    GameObject* original = controller ? controller->IconAdGO.get() : nullptr;
    if (!original) {
        log::Error("No icon-ad template on the ad controller; no icon ad shown");
        return;
    }
    // One icon ad per scene's placement: a later moment leaves the one on screen cycling its icons.
    if (Scene::Current().FindFirst<IconAdHandler>()) {
        log::Info("An icon ad is already showing");
        return;
    }
    Scene::Current().Instantiate(*original);
    log::Info("Showing Icon Ads");
}

void AdInitializer::LogNimboEvent(const std::string& name) {
    log::Info("Trying to Log Nimbo Event {}", name);
    // Without the catch, an exception from the analytics would leave ShowAdWithEventType before it
    // had chosen an ad.
    try {
        // For version 1.0, StoreSceneEntred is logged as "Store Scene v 1.0", which keeps the
        // figures of different versions apart.
        adsdk::NimboAnalytics::LogEvent(name + " v " + VANTSettings::getBUNDLE_VERSION());
    } catch (const std::exception& e) {
        log::Error("Loging Nimbo");
        log::Error("{}", e.what());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Networks

void AdInitializer::ShowKorvoIntestetial() {
    AdState& state = State();
    if (state.interstitial && state.interstitial->IsLoaded()) {
        // Nothing is requested here, since OnInterClosed asks for the next ad when this one is
        // closed.
        state.interstitial->Show();
        return;
    }
    // This request serves a later moment; the current one moves on to the next network without
    // waiting for the answer.
    RequestInterstetial();
    FailureStep(AdvertisementType::Korvo);
}

void AdInitializer::ShowSilverkite() {
    const std::string location = adsdk::SilverkiteSdk::kDefaultLocation;
    if (adsdk::SilverkiteSdk::HasInterstitial(location)) {
        adsdk::SilverkiteSdk::ShowInterstitial(location);
        return;
    }
    // As with Korvo, the ad asked for here is meant for a later moment, and the present one falls
    // through to another network.
    adsdk::SilverkiteSdk::CacheInterstitial(location);
    if (IncrementAndTestFailure()) {
        log::Info("I am Caching Silverkite");
        ShowAdOnAdFailure(AdvertisementType::Silverkite);
    } else {
        log::Info("Reached Failure Limit, NO AD SHOWN");
    }
}

void AdInitializer::ShowTambaAds() {
    log::Info("Trying To Show Tamba Ads");
    bool ready = false;
    // If IsReady throws, ready stays false, so the exception is treated like an ad that is not
    // ready and the next network gets its chance.
    try {
        ready = adsdk::TambaAds::IsReady();
    } catch (const std::exception& e) {
        log::Info("Tamba Ads: {}", e.what());
    }
    if (!ready) {
        FailureStep(AdvertisementType::TambaAd);
        return;
    }
    log::Info("Showing Tamba Ads");
    // By now Tamba has said it is ready, so an exception here is logged without trying another
    // network or raising the failure count.
    try {
        adsdk::TambaAds::Show();
    } catch (const std::exception& e) {
        log::Info("Tamba Ads: {}", e.what());
    }
}

void AdInitializer::ShowMeriValeInterstetial() {
    if (adsdk::MeriVale::HasPreloadedInterstitial()) {
        log::Info("Has Interstitial");
        adsdk::MeriVale::ShowInterstitial();
        // Showing uses up the preloaded ad, so the next one is requested straight away.
        adsdk::MeriVale::PreloadInterstitial();
        return;
    }
    if (IncrementAndTestFailure()) {
        ShowAdOnAdFailure(AdvertisementType::MeriVale);
        // Requested only after the whole fallback chain has returned, so it can help a later
        // moment but not this one.
        adsdk::MeriVale::PreloadInterstitial();
    } else {
        log::Info("Reached Failure Limit, NO AD SHOWN");
    }
}

void AdInitializer::ShowDuVessaInterstetial() {
    // Unlike the Korvo and Silverkite steps, this one asks for no new ad when none is ready; it
    // only passes the moment on.
    if (DuVessaAdHandler::HasPreloadedInter())
        DuVessaAdHandler::PlayAd();
    else
        FailureStep(AdvertisementType::DuVessa);
}

void AdInitializer::ShowPelkoAd() {
    if (PelkoAdHandler::HasCachedAd())
        PelkoAdHandler::ShowVideoAd();
    else
        FailureStep(AdvertisementType::Pelko);
}

void AdInitializer::CacheSilverkite() {
    log::Info("I am Caching Silverkite");
    adsdk::SilverkiteSdk::CacheInterstitial(adsdk::SilverkiteSdk::kDefaultLocation);
}

// ---------------------------------------------------------------------------------------------------------
// The Korvo interstitial

void AdInitializer::CreateInterstitial() {
    AdState& state = State();
    log::Info("Creating Korvo Interstetial");
    // The unit id comes from the controller's field, so a controller must be alive and
    // InitializeIds must have run. Assigning here lets go of the state's hold on any earlier
    // interstitial.
    state.interstitial = std::make_shared<adsdk::KorvoInterstitial>(state.intance->adUnitIdIntestetial);
    // All three handlers are attached before the first request, so an immediate answer is not
    // missed.
    state.interstitial->OnAdClosed = [] { OnInterClosed(); };
    state.interstitial->OnAdLoaded = [] { OnInterDidLoaded(); };
    state.interstitial->OnAdFailedToLoad = [](const std::string&) { OnInterFailedToLoad(); };
    RequestInterstetial();
}

void AdInitializer::RequestInterstetial() {
    AdState& state = State();
    log::Info("Requesting Korvo Interstetial");
    // Does nothing until CreateInterstitial has run, so ShowKorvoIntestetial can call it at any
    // time.
    if (state.interstitial) state.interstitial->LoadAd();
}

void AdInitializer::OnInterClosed() {
    log::Info("Inter did closed....");
    RequestInterstetial();
}

void AdInitializer::OnInterDidLoaded() { log::Info("Inter did Loaded...."); }
// No new request is made here, which would repeat without pause while the network is down. The
// next moment that picks Korvo and finds nothing loaded asks again.
void AdInitializer::OnInterFailedToLoad() { log::Info("Inter did Failed To Load...."); }

// ---------------------------------------------------------------------------------------------------------
// Banner

void AdInitializer::ShowBannerView() {
    AdState& state = State();
    state.bannerHidden = false;
    try {
        if (state.bannerView) state.bannerView->Show();
        // After the Korvo banner has failed, the MeriVale one stands in for it and has to be
        // brought back as well.
        if (state.bannerFailed) adsdk::MeriVale::ShowBanner();
    } catch (const std::exception& e) {
        log::Error("Exception Showing Banner {}", e.what());
    }
}

void AdInitializer::HideBannerView() {
    AdState& state = State();
    // Remembered, so a banner created or failing over later does not cover the scene that hid it.
    state.bannerHidden = true;
    try {
        if (state.bannerView) state.bannerView->Hide();
        // Hidden without looking at bannerFailed, so whichever of the two banners is up goes away.
        adsdk::MeriVale::HideBanner();
    } catch (const std::exception& e) {
        log::Error("Exception Hiding Banner");
        log::Error("{}", e.what());
    }
}

void AdInitializer::OnBannerFailedToLoad() {
    AdState& state = State();
    state.bannerFailed = true;
    if (!state.bannerHidden) adsdk::MeriVale::ShowBanner();
    log::Info("Banner did Failed To Load.... Showing MeriVale Banner");
}

// ---------------------------------------------------------------------------------------------------------
// Links

void AdInitializer::OpenStorePage() {
    const std::string package = VANTSettings::getANDROID_PACKAGE();
    // The package name is joined to the address as it stands, without escaping, so it is checked
    // first and an unusable one opens nothing.
    if (!AdvertisementHandler::IsSafePackageName(package)) {
        log::Error("Cannot open the store page: the package identifier is not usable in an address");
        return;
    }
    OpenPage("market://details?id=" + package, "store page");
}

void AdInitializer::RateUsButtonPress() { OpenStorePage(); }

// This address comes from the shared ad state, while the social pages below take theirs from
// VANTSettings at each click.
void AdInitializer::PrivacyPolicyButtonPress() { OpenPage(State().PrivacyDialogueURL, "privacy policy"); }

void AdInitializer::ShowSilverkiteMoreApps() {
    log::Info("Showing Silverkite more apps");
    adsdk::SilverkiteSdk::ShowMoreApps(adsdk::SilverkiteSdk::kDefaultLocation);
}

void AdInitializer::FBButtonClick() { OpenPage(VANTSettings::getFACEBOOK_PAGE_URL(), "Facebook page"); }
void AdInitializer::TwitterButtonClick() { OpenPage(VANTSettings::getTWITTER_PAGE_URL(), "Twitter page"); }
void AdInitializer::GPlusButtonClick() { OpenPage(VANTSettings::getGPLUS_PAGE_URL(), "Google+ page"); }
void AdInitializer::StoreSceneEntred() { LogNimboEvent("Store Scene"); }

std::string AdInitializer::GetbundleVersion() { return VANTSettings::getBUNDLE_VERSION(); }
std::string AdInitializer::GetbundleIdentifier() { return VANTSettings::getANDROID_PACKAGE(); }
std::string AdInitializer::GetproductName() { return VANTSettings::getNAME(); }

}  // namespace gw
