/*
 * The static face of a simulated video network: call Init, ask IsAdPlayable until it is true, then
 * PlayAd, and hear the outcome through the callbacks.
 */
#pragma once
// The Pelko network: video ads by placement.
#include <functional>
#include <string>

namespace gw::adsdk {

class Pelko {
public:
    static void Init(const std::string& appId);
    static bool isInitialized();
    static bool IsAdPlayable(const std::string& placementId);
    static void PlayAd(const std::string& placementId);

    static inline std::function<void(const std::string& placementId)> OnAdStart;
    // finished is false for a skipped video and for one that failed to show.
    static inline std::function<void(const std::string& placementId, bool finished)> OnAdFinished;
    static inline std::function<void(bool playable, const std::string& placementId)> OnAdPlayableChanged;
    static inline std::function<void()> OnInitialized;

    static void Reset();  // tests
};

}  // namespace gw::adsdk
