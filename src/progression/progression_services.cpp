#include "progression/progression_services.h"

#include "ads/ad_initializer.h"
#include "shell/vant_application.h"

namespace gw {

namespace {

LevelLoader::Fn& Loader() {
    static LevelLoader::Fn fn;
    return fn;
}

// The ad controller's rewarded video: TambaAd's "rewardedVideo" placement, 10000 coins when finished.
class AdRewardedVideo : public RewardedVideoService {
public:
    bool IsRewardedVideoAvailable() override { return AdInitializer::CanShowTambaAdIncentivized(); }
    void ShowRewardedVideoForCoins() override { AdInitializer::ShowTambaAdIncentivizedGetCoins(); }
};

RewardedVideoService*& Video() {
    static RewardedVideoService* service = nullptr;
    return service;
}

StorePage::Fn& Page() {
    static StorePage::Fn fn;
    return fn;
}

}  // namespace

void LevelLoader::LoadLevel(const std::string& sceneName) {
    if (Loader()) {
        Loader()(sceneName);
        return;
    }
    VANTApplication::LoadLevel(sceneName);
}

void LevelLoader::Install(Fn fn) { Loader() = std::move(fn); }

RewardedVideoService& RewardedVideoService::Current() {
    static AdRewardedVideo ads;
    return Video() ? *Video() : ads;
}

void RewardedVideoService::Install(RewardedVideoService* service) { Video() = service; }

void StorePage::Open() {
    if (Page()) {
        Page()();
        return;
    }
    // The rate-us link reads only the settings, so a controller outside any scene serves as well as the
    // one in the current scene (the rating dialogue may be up where there is none).
    AdInitializer links;
    links.RateUsButtonPress();
}

void StorePage::Install(Fn fn) { Page() = std::move(fn); }

}  // namespace gw
