#pragma once
// What progression asks of the rest of the game through a seam: the scene hand-off (the shell's loading
// scene unless replaced), the rewarded video and the store page (the ad controller's unless replaced).
#include <functional>
#include <string>

namespace gw {

// Every button-driven scene change: the shell's loading-scene hand-off.
struct LevelLoader {
    using Fn = std::function<void(const std::string& sceneName)>;
    static void LoadLevel(const std::string& sceneName);
    // Null restores the default, VANTApplication::LoadLevel.
    static void Install(Fn fn);
};

// The rewarded video of the ad network.
class RewardedVideoService {
public:
    virtual ~RewardedVideoService() = default;
    virtual bool IsRewardedVideoAvailable() = 0;
    // Shows the coin video. The video side pays the coins when it is watched to the end, so callers never
    // add coins themselves (that would pay twice).
    virtual void ShowRewardedVideoForCoins() = 0;

    static RewardedVideoService& Current();
    // Not owned; null restores the default, the ad controller's TambaAd rewarded video.
    static void Install(RewardedVideoService* service);
};

// The game's own page in the app store.
struct StorePage {
    using Fn = std::function<void()>;
    static void Open();
    // Null restores the default, the ad controller's rate-us link.
    static void Install(Fn fn);
};

}  // namespace gw
