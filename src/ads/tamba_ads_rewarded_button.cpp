/*
 * Adds a drawing callback to the overlay while the component is enabled, and draws a button there
 * whose press asks AdInitializer for the rewarded video.
 */
#include "ads/tamba_ads_rewarded_button.h"

#include "ads/ad_initializer.h"
#include "platform/adsdk/immediate_ui.h"
#include "platform/adsdk/tamba_ads.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace gw {

REGISTER_COMPONENT(TambaAdsRewardedButton, zoneId, rewardQty);

void TambaAdsRewardedButton::OnEnable() {
    // 0 means no drawer, so enabling twice adds only one. The callback holds this, so it must be
    // removed before the object goes.
    if (!drawer_) drawer_ = adsdk::ImmediateUi::AddDrawer([this] { OnGUI(); });
}

void TambaAdsRewardedButton::OnDisable() {
    if (drawer_) adsdk::ImmediateUi::RemoveDrawer(drawer_);
    drawer_ = 0;
}

void TambaAdsRewardedButton::OnDestroy() {
    // Harmless after an earlier OnDisable, which left drawer_ at 0.
    OnDisable();
}

void TambaAdsRewardedButton::OnGUI() {
    const std::string placement = zoneId;  // empty reads as the default placement
    const bool ready = adsdk::TambaAds::IsReady(placement);
    if (adsdk::ImmediateUi::Button(ready ? "Show Ad" : "Waiting...", 10, 10, 250, 200)) {
        AdInitializer::ShowTambaAdIncentivized([](bool played) {
            if (played) log::Info("Incentivize User");
        });
    }
}

}  // namespace gw
