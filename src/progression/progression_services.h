#pragma once
// What progression asks of the rest of the game through a seam: the scene hand-off (the shell's loading
// scene unless replaced), the rewarded video and the store page (defaults that only log until the ad code
// attaches its own).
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
    // Calls back with true only when the video was watched to the end.
    virtual void ShowRewardedVideo(std::function<void(bool finished)> onDone) = 0;

    static RewardedVideoService& Current();
    // Not owned; null restores the default (never available).
    static void Install(RewardedVideoService* service);
};

// The game's own page in the app store.
struct StorePage {
    using Fn = std::function<void()>;
    static void Open();
    static void Install(Fn fn);
};

}  // namespace gw
