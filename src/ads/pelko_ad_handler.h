#pragma once
// The Pelko network's video ad of the configured placement.
namespace gw {

class PelkoAdHandler {
public:
    static void Initialize();
    static bool HasCachedAd();
    static void ShowVideoAd();
    static void ShowVideoAdIncentivized() {}
    static void ShowVideoAdCustomized() {}
};

}  // namespace gw
