#pragma once
// The Silverkite network: interstitials, an in-play ad and a more-apps page, each cached per location.
// Its SDK object is a scene component: the first one to wake up becomes the instance and survives scene
// loads; later ones destroy their objects. It initializes the network only when the game's gate allows.
#include <functional>
#include <string>

#include "platform/core/behaviour.h"

namespace gw::adsdk {

class SilverkiteSdk : public Behaviour {
public:
    static constexpr const char* kDefaultLocation = "Default";

    // Makes a scene object carrying the SDK object; returns the instance.
    static SilverkiteSdk* Create();
    static SilverkiteSdk* Instance();
    // Destroys the instance's object at once.
    static void DestroyInstance();

    // Consulted at wake-up; empty means allowed.
    static inline std::function<bool()> initializationGate;
    // App id and signature, set from the game's settings before the network initializes. Never logged.
    static void SetAppId(std::string appId);
    static void SetAppSignature(std::string signature);

    static bool initialized();
    static void CacheInterstitial(const std::string& location);
    static void CacheMoreApps(const std::string& location);
    static void CacheInPlay(const std::string& location);
    static bool HasInterstitial(const std::string& location);
    static void ShowInterstitial(const std::string& location);
    static void ShowMoreApps(const std::string& location);

    // Listener lists: every added function is called.
    static void AddDidDismissInterstitial(std::function<void(const std::string& location)> fn);
    static void AddDidClickInterstitial(std::function<void(const std::string& location)> fn);
    static void ClearListeners();

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace gw::adsdk
