// The rewarded video of the TambaAd network, on the ad controller.
#include <cstdint>
#include <utility>

#include "ads/ad_initializer.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/core/log.h"
#include "platform/storage/player_state.h"
#include "settings/balance.h"

namespace gw {

namespace {

constexpr const char* kRewardedPlacement = "rewardedVideo";
// Added to the stored total for one finished video: 500 coins become 10500.
constexpr int kVideoCoins = 10000;

// Only logs; whether a reward is due is decided in the callbacks that call it.
void LogResult(adsdk::VideoResult result) {
    switch (result) {
        case adsdk::VideoResult::Finished:
            log::Info("The ad was successfully shown.");
            break;
        case adsdk::VideoResult::Skipped:
            log::Info("The ad was skipped before reaching the end.");
            break;
        case adsdk::VideoResult::Failed:
            log::Error("The ad failed to be shown.");
            break;
    }
}

}  // namespace

bool AdInitializer::CanShowTambaAdIncentivized() {
    return adsdk::TambaAds::IsReady(kRewardedPlacement);
}

// Does nothing when no video is ready. The coins are credited in the result callback, not when the
// video starts, and only for Finished: a skipped or failed video is just logged.
void AdInitializer::ShowTambaAdIncentivizedGetCoins() {
    if (!CanShowTambaAdIncentivized()) return;
    adsdk::TambaAds::Show(kRewardedPlacement, [](adsdk::VideoResult result) {
        if (result == adsdk::VideoResult::Finished) PurchaseCoinsVideoPlay();
        LogResult(result);
    });
}

void AdInitializer::ShowTambaAdIncentivized() {
    if (!CanShowTambaAdIncentivized()) return;
    adsdk::TambaAds::Show(kRewardedPlacement, [](adsdk::VideoResult result) { LogResult(result); });
}

// Leaves the reward to the caller, who gets true only for Finished. When no video is ready the
// callback receives false before this method returns, so the caller must be prepared for an
// immediate answer. An empty function is accepted on both paths.
void AdInitializer::ShowTambaAdIncentivized(std::function<void(bool)> onVideoPlayed) {
    if (!CanShowTambaAdIncentivized()) {
        if (onVideoPlayed) onVideoPlayed(false);
        return;
    }
    // The callback is moved into the lambda because the result can arrive after this call has
    // returned.
    adsdk::TambaAds::Show(kRewardedPlacement,
                          [onVideoPlayed = std::move(onVideoPlayed)](adsdk::VideoResult result) {
                              LogResult(result);
                              if (onVideoPlayed) onVideoPlayed(result == adsdk::VideoResult::Finished);
                          });
}

void AdInitializer::PurchaseCoinsVideoPlay() {
    AddToStoredInt("TotalCoins", kVideoCoins);
}

}  // namespace gw
