#pragma once
// The MeriVale network: a pre-loaded interstitial and the fallback banner.
#include <string>

namespace gw::adsdk {

class MeriVale {
public:
    enum class HorizontalPosition { Left, Center, Right };
    enum class VerticalPosition { Top, Bottom };

    // The per-account SDK key is a secret: it is kept, never logged.
    static void SetSdkKey(const std::string& key);
    static void Initialize();
    static bool isInitialized();
    static void PreloadInterstitial();
    static bool HasPreloadedInterstitial();
    static void ShowInterstitial();
    static void ShowBanner();
    static void HideBanner();
    static bool bannerShown();
    static void SetAdPosition(HorizontalPosition horizontal, VerticalPosition vertical);
    static void Reset();  // tests
};

}  // namespace gw::adsdk
