#pragma once
// The simulated ad networks share this: per-network behaviour read from the packaged resource
// "AdNetworkSimulation" (fill rate, load time, expiry, failures, video results, show time), a seeded random
// source, timers that deliver the networks' events on the main thread, and the ad overlays on screen.
//
// A full-screen ad (interstitial or video) pauses the game the way a phone pauses an app: the engine's game
// frames stop (Engine::Pause) until the overlay closes. The banner only covers its strip. In headless runs
// every overlay closes itself when its countdown ends; in a window the close control does it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/system.h"

namespace gw::adsdk {

enum class VideoResult { Finished, Skipped, Failed };

struct NetworkSimulation {
    double fillRate = 1.0;        // chance that a load request gets an ad
    double loadSecondsMin = 0.5;  // a load request answers after a uniform time in [min, max]
    double loadSecondsMax = 1.5;
    double expirySeconds = 0;      // a loaded ad lapses after this long; 0: never
    double showFailureRate = 0.0;  // chance that showing a ready ad fails
    double showSeconds = 5;        // the countdown of a shown ad
    // Weights of the outcome of a shown video (normalised).
    double videoFinished = 1.0;
    double videoSkipped = 0.0;
    double videoFailed = 0.0;
    double bannerLoadFailureRate = 0.0;
    int bannerHeight = 50;  // pixels of the banner strip
};

struct SimulationSettings {
    std::map<std::string, NetworkSimulation> networks;  // by network name ("Korvo", "TambaAd", ...)
    const NetworkSimulation& Of(const std::string& network) const;
    // Parses the resource's JSON text; throws std::runtime_error naming the fault.
    static SimulationSettings Parse(const std::string& jsonText);
};

enum class OverlayKind { Interstitial, Video, Banner };
enum class BannerPosition { Top, Bottom };

struct AdOverlay {
    std::uint64_t id = 0;
    std::string network;
    OverlayKind kind = OverlayKind::Interstitial;
    BannerPosition bannerPosition = BannerPosition::Top;
    int bannerHeight = 50;
    double shownSeconds = 0;      // unscaled seconds on screen
    double countdownSeconds = 0;  // 0 for banners
    double remaining() const { return countdownSeconds > shownSeconds ? countdownSeconds - shownSeconds : 0; }
    bool fullScreen() const { return kind != OverlayKind::Banner; }
};

// Runs a game callback from a network; an exception is logged and the simulation goes on.
void SafeCall(const char* what, const std::function<void()>& fn);

// The process-wide simulation. Advanced by the AdOverlays system every frame (also while the game is
// paused), in unscaled time.
class AdSimulation {
public:
    static AdSimulation& Get();

    // Loads assets/resources/AdNetworkSimulation.json of this run; a missing or broken file is logged and
    // every network then fills every request.
    void LoadDefault();
    void Configure(SimulationSettings settings);
    const NetworkSimulation& Of(const std::string& network);
    bool configured() const { return configured_; }

    // Seeded from gw::Random unless seeded here (tests).
    void Seed(std::uint64_t seed);
    double Uniform(double lo, double hi);
    bool Chance(double probability);
    VideoResult DrawVideoResult(const NetworkSimulation& n);

    // Runs fn after this many unscaled seconds, on the main thread, unless alive has expired by then.
    void After(double seconds, std::weak_ptr<void> alive, std::function<void()> fn);

    // Opens an overlay; onClosed runs when it closes (after the countdown, or by its close control) with
    // whether it closed before its countdown ended.
    std::uint64_t ShowOverlay(AdOverlay overlay, std::function<void(bool early)> onClosed);
    void CloseOverlay(std::uint64_t id);
    bool HasOverlay(std::uint64_t id) const;
    const std::vector<AdOverlay>& overlays() const { return overlays_; }
    bool fullScreenShown() const;

    // Pauses the game again for an ad still on screen (after something else resumed it).
    void KeepGamePaused();
    // Moves time on by dt unscaled seconds: due timers fire, countdowns advance, headless overlays close.
    void Advance(double dt);
    // Forgets every timer and overlay, resumes the game if it paused it, and reloads nothing (tests).
    void Reset();

    bool closeWhenCountdownEnds = true;  // headless behaviour; windowed runs wait for the close control

private:
    struct Timer {
        double at;
        std::uint64_t seq;
        std::weak_ptr<void> alive;
        std::function<void()> fn;
    };
    void UpdatePause();

    SimulationSettings settings_;
    bool configured_ = false;
    bool seeded_ = false;
    std::uint64_t rngState_ = 0;
    double now_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Timer> timers_;
    std::vector<AdOverlay> overlays_;
    std::map<std::uint64_t, std::function<void(bool)>> onClosed_;
    bool pausedGame_ = false;
};

// The engine system (rank 800) that advances the simulation each frame and draws the overlays through the
// renderer's overlay hook.
class AdOverlays : public EngineSystem {
public:
    explicit AdOverlays(bool headless = true);
    ~AdOverlays() override;
    AdOverlays(const AdOverlays&) = delete;
    AdOverlays& operator=(const AdOverlays&) = delete;
    void OnBeginFrame() override;
    void OnResume() override;
    // Draws the overlays with Dear ImGui (inside an ImGui frame).
    static void DrawOverlays();

private:
    int overlayId_ = 0;
};

}  // namespace gw::adsdk
