/*
 * Stands in for ad networks: settings read from JSON give each network its odds and times, and a
 * private random stream draws the outcomes. Callers queue events with After and put ads up with
 * ShowOverlay. The AdOverlays system moves the clock on each frame, which fires due timers first
 * and then ages the overlays, and it draws them with ImGui. A full-screen ad pauses the game until
 * the last one closes. Closing takes the ad off the list before its callback runs, so a callback
 * may show another.
 */
#include "platform/adsdk/ad_simulation.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/run_config.h"
#include "platform/render/render_system.h"

namespace gw::adsdk {

namespace {

// Serves every network the settings do not name; static, so the returned reference stays valid.
const NetworkSimulation& Fallback() {
    static const NetworkSimulation n;
    return n;
}

// A missing key keeps the default, while a value of the wrong type or outside the inclusive range
// throws with its full path, such as networks.x.fillRate = 1.5 is outside [0, 1]. NaN needs the
// isfinite test because it compares false with both bounds.
double Number(const nlohmann::json& j, const char* key, double def, const std::string& where, double lo,
              double hi) {
    if (!j.contains(key)) return def;
    const auto& v = j.at(key);
    if (!v.is_number()) throw std::runtime_error(where + "." + key + " is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
        throw std::runtime_error(fmt::format("{}.{} = {} is outside [{}, {}]", where, key, d, lo, hi));
    return d;
}

}  // namespace

// Keeps a throwing callback from unwinding through Advance or CloseOverlay: the failure is
// reported and the remaining timers still get their turn.
void SafeCall(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Engine::ReportFailure(nullptr, what, e.what());
    } catch (...) {
        Engine::ReportFailure(nullptr, what, "unknown exception");
    }
}

// The reference may point into the networks map, so it must not be kept across a change of
// settings.
const NetworkSimulation& SimulationSettings::Of(const std::string& network) const {
    auto it = networks.find(network);
    return it == networks.end() ? Fallback() : it->second;
}

// All or nothing: the first bad value throws a runtime_error and no partial settings come back.
// Keys it does not look up are ignored.
SimulationSettings SimulationSettings::Parse(const std::string& jsonText) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(jsonText);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    const nlohmann::json* body = &root;
    // The networks object may sit at the root or inside a "fields" object.
    if (root.is_object() && root.contains("fields")) body = &root.at("fields");
    if (!body->is_object() || !body->contains("networks") || !body->at("networks").is_object())
        throw std::runtime_error("no \"networks\" object");
    SimulationSettings out;
    for (const auto& [name, j] : body->at("networks").items()) {
        if (!j.is_object()) throw std::runtime_error("networks." + name + " is not an object");
        const std::string where = "networks." + name;
        NetworkSimulation n;
        n.fillRate = Number(j, "fillRate", n.fillRate, where, 0, 1);
        n.loadSecondsMin = Number(j, "loadSecondsMin", n.loadSecondsMin, where, 0, 3600);
        n.loadSecondsMax = Number(j, "loadSecondsMax", n.loadSecondsMax, where, 0, 3600);
        // Compared after defaults are filled in, so giving only a minimum above the default
        // maximum is refused too.
        if (n.loadSecondsMax < n.loadSecondsMin)
            throw std::runtime_error(where + ".loadSecondsMax < loadSecondsMin");
        n.expirySeconds = Number(j, "expirySeconds", n.expirySeconds, where, 0, 1e7);
        n.showFailureRate = Number(j, "showFailureRate", n.showFailureRate, where, 0, 1);
        n.showSeconds = Number(j, "showSeconds", n.showSeconds, where, 0, 600);
        n.bannerLoadFailureRate = Number(j, "bannerLoadFailureRate", n.bannerLoadFailureRate, where, 0, 1);
        n.bannerHeight = static_cast<int>(Number(j, "bannerHeight", n.bannerHeight, where, 1, 1000));
        if (j.contains("video")) {
            const auto& v = j.at("video");
            if (!v.is_object()) throw std::runtime_error(where + ".video is not an object");
            // Inside a video object a missing weight means 0, not the default. They are weights,
            // not percentages: finished 3 and skipped 1 give 75% and 25%, and no failures.
            n.videoFinished = Number(v, "finished", 0, where + ".video", 0, 1e6);
            n.videoSkipped = Number(v, "skipped", 0, where + ".video", 0, 1e6);
            n.videoFailed = Number(v, "failed", 0, where + ".video", 0, 1e6);
            if (n.videoFinished + n.videoSkipped + n.videoFailed <= 0)
                throw std::runtime_error(where + ".video weights are all 0");
        }
        out.networks[name] = n;
    }
    return out;
}

AdSimulation& AdSimulation::Get() {
    static AdSimulation s;
    return s;
}

void AdSimulation::LoadDefault() {
    // Set before loading, so a missing or refused resource is logged once and not tried again at
    // every lookup.
    configured_ = true;
    auto text = Resources::LoadText("AdNetworkSimulation", "AdNetworkSimulation");
    if (!text) {
        log::Error("Ad network simulation resource missing: every network fills every request");
        settings_ = {};
        return;
    }
    try {
        settings_ = SimulationSettings::Parse(*text);
    } catch (const std::exception& e) {
        log::Error("Ad network simulation resource refused ({}): every network fills every request",
                   e.what());
        settings_ = {};
    }
}

// Marks the settings as configured, so a later lookup does not load the resource over them.
void AdSimulation::Configure(SimulationSettings settings) {
    settings_ = std::move(settings);
    configured_ = true;
}

// The resource is loaded at the first lookup, unless Configure came before it.
const NetworkSimulation& AdSimulation::Of(const std::string& network) {
    if (!configured_) LoadDefault();
    return settings_.Of(network);
}

// Restarts the stream: the same seed followed by the same calls gives the same ads.
void AdSimulation::Seed(std::uint64_t seed) {
    rngState_ = seed;
    seeded_ = true;
}

double AdSimulation::Uniform(double lo, double hi) {
    // Takes a single draw from the game's generator, the first time only.
    if (!seeded_) Seed(Random::Engine()());  // follows the run's --seed
    // splitmix64: a small stream of our own, so ad draws do not shift the game's random sequence.
    std::uint64_t z = (rngState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly; dividing by 2^53 gives
    // u from 0 up to but not including 1. With lo 2, hi 6 and u 0.25 the result is 3.
    const double u = static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    return lo + (hi - lo) * u;
}

// Certain outcomes are settled without a draw, so they leave the random stream where it was.
bool AdSimulation::Chance(double probability) {
    if (probability >= 1) return true;
    if (probability <= 0) return false;
    return Uniform(0, 1) < probability;
}

// Picks by laying the weights end to end. With finished 3, skipped 1 and failed 1, r runs from 0
// to 5: 2.9 is Finished, 3.4 Skipped and 4.2 Failed.
VideoResult AdSimulation::DrawVideoResult(const NetworkSimulation& n) {
    const double total = n.videoFinished + n.videoSkipped + n.videoFailed;
    if (total <= 0) return VideoResult::Finished;
    const double r = Uniform(0, total);
    if (r < n.videoFinished) return VideoResult::Finished;
    if (r < n.videoFinished + n.videoSkipped) return VideoResult::Skipped;
    return VideoResult::Failed;
}

// Never calls fn directly: even a zero or negative delay waits for Advance to reach it. The
// sequence number keeps timers due at the same moment in the order they were added. When alive is
// given, the event is dropped once its owner is gone.
void AdSimulation::After(double seconds, std::weak_ptr<void> alive, std::function<void()> fn) {
    timers_.push_back({now_ + std::max(0.0, seconds), ++seq_, std::move(alive), std::move(fn)});
}

// The id is what CloseOverlay and HasOverlay take. The callback is told whether the ad was closed
// before its countdown ended.
std::uint64_t AdSimulation::ShowOverlay(AdOverlay overlay, std::function<void(bool early)> onClosed) {
    overlay.id = ++seq_;
    overlay.shownSeconds = 0;
    overlays_.push_back(overlay);
    if (onClosed) onClosed_[overlay.id] = std::move(onClosed);
    log::Info("Ad overlay shown: {} {}", overlay.network,
              overlay.kind == OverlayKind::Banner  ? "banner"
              : overlay.kind == OverlayKind::Video ? "video"
                                                   : "interstitial");
    UpdatePause();
    return overlay.id;
}

// An unknown or already closed id does nothing, so the callback runs at most once.
void AdSimulation::CloseOverlay(std::uint64_t id) {
    auto it =
        std::find_if(overlays_.begin(), overlays_.end(), [id](const AdOverlay& o) { return o.id == id; });
    if (it == overlays_.end()) return;
    // An ad with a 30 second countdown closed at 12 is early; one without a countdown never is.
    // The small tolerance absorbs rounding from adding up frame times.
    const bool early = it->countdownSeconds > 0 && it->shownSeconds + 1e-9 < it->countdownSeconds;
    overlays_.erase(it);
    UpdatePause();
    auto cb = onClosed_.find(id);
    if (cb != onClosed_.end()) {
        // Taken out of the map before the call, because the callback may show or close ads and so
        // change the map.
        auto fn = std::move(cb->second);
        onClosed_.erase(cb);
        SafeCall("ad closed event", [&] { fn(early); });
    }
}

bool AdSimulation::HasOverlay(std::uint64_t id) const {
    return std::any_of(overlays_.begin(), overlays_.end(), [id](const AdOverlay& o) { return o.id == id; });
}

bool AdSimulation::fullScreenShown() const {
    return std::any_of(overlays_.begin(), overlays_.end(), [](const AdOverlay& o) { return o.fullScreen(); });
}

// Acts only on a change: two full-screen ads on top of each other cause one pause, and one resume
// when the last closes. pausedGame_ records that an ad did it, so closing a banner does not resume
// a game paused for another reason.
void AdSimulation::UpdatePause() {
    Engine* e = Engine::TryGet();
    const bool full = fullScreenShown();
    if (full && !pausedGame_) {
        pausedGame_ = true;
        if (e) e->Pause();
    } else if (!full && pausedGame_) {
        pausedGame_ = false;
        if (e) e->Resume();
    }
}

// Pauses again even though pausedGame_ is already true, a case in which UpdatePause would do
// nothing. The flag stays set so that closing the ad still resumes the game.
void AdSimulation::KeepGamePaused() {
    pausedGame_ = true;
    if (Engine* e = Engine::TryGet()) e->Pause();
}

void AdSimulation::Advance(double dt) {
    now_ += std::max(0.0, dt);
    // Timers fire in the order they fall due; ones added while firing wait for their own time.
    for (;;) {
        // Searched afresh each round, since a callback may add or clear timers. Timers at 2.0 (seq
        // 5), 2.0 (seq 6) and 1.5 (seq 7) fire as 7, 5, 6. A timer added with no delay is due
        // within this same call, so a callback that re-arms itself needs a positive delay.
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->at <= now_ + 1e-9 &&
                (due == timers_.end() || it->at < due->at || (it->at == due->at && it->seq < due->seq)))
                due = it;
        if (due == timers_.end()) break;
        Timer t = std::move(*due);
        timers_.erase(due);
        // Tells a timer that never had an owner from one whose owner has died, as expired() is
        // true for both. Only an empty weak_ptr is equivalent to another empty one in owner order.
        const bool guarded =
            t.alive.owner_before(std::weak_ptr<void>{}) || std::weak_ptr<void>{}.owner_before(t.alive);
        if (guarded && t.alive.expired()) continue;
        SafeCall("ad network event", t.fn);
    }
    // Ids are collected first because CloseOverlay erases from the list being walked, and its
    // callback may add to it.
    std::vector<std::uint64_t> ended;
    for (AdOverlay& o : overlays_) {
        o.shownSeconds += std::max(0.0, dt);
        if (closeWhenCountdownEnds && o.countdownSeconds > 0 && o.shownSeconds + 1e-9 >= o.countdownSeconds)
            ended.push_back(o.id);
    }
    for (auto id : ended) CloseOverlay(id);
}

// Drops pending events and ads without calling their callbacks. The settings, the clock and the
// random stream carry on.
void AdSimulation::Reset() {
    timers_.clear();
    overlays_.clear();
    onClosed_.clear();
    if (pausedGame_) {
        pausedGame_ = false;
        if (Engine* e = Engine::TryGet()) e->Resume();
    }
    closeWhenCountdownEnds = true;
}

// --- The overlay system ---

// A banner has nothing to press; a full-screen ad has its close button.
AdOverlays::AdOverlays(bool headless)
    : overlayId_(RenderSystem::AddOverlay([] { DrawOverlays(); }, [] {
          const auto& shown = AdSimulation::Get().overlays();
          return std::any_of(shown.begin(), shown.end(),
                             [](const AdOverlay& o) { return o.kind != OverlayKind::Banner; });
      })) {
    // With a window, an ad whose countdown has ended stays up until its button is pressed.
    AdSimulation::Get().closeWhenCountdownEnds = headless;
}

AdOverlays::~AdOverlays() {
    RenderSystem::RemoveOverlay(overlayId_);
}

void AdOverlays::OnBeginFrame() {
    Engine* e = Engine::TryGet();
    if (!e) return;
    AdSimulation& sim = AdSimulation::Get();
    // Unscaled time, so slowing the game's time scale does not stretch an ad's countdown.
    sim.Advance(e->unscaledDeltaTime());
}

void AdOverlays::OnResume() {
    // The window resumes the game when it gets focus back; an ad still on screen keeps it paused.
    if (AdSimulation::Get().fullScreenShown()) AdSimulation::Get().KeepGamePaused();
}

namespace {
void CentredText(const std::string& text, float y) {
    const float width = ImGui::CalcTextSize(text.c_str()).x;
    ImGui::SetCursorPos(ImVec2((ImGui::GetWindowWidth() - width) * 0.5f, y));
    ImGui::TextUnformatted(text.c_str());
}
}  // namespace

// Draws from the live overlay list, so a press is only noted in toClose and acted on after the
// loop; closing inside it would invalidate the iteration.
void AdOverlays::DrawOverlays() {
    AdSimulation& sim = AdSimulation::Get();
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const bool covered = sim.fullScreenShown();
    std::uint64_t toClose = 0;
    for (const AdOverlay& o : sim.overlays()) {
        // ImGui does not display what follows ## but counts it in the identity, so two ads of one
        // network get separate windows and buttons.
        const std::string id = "##ad" + std::to_string(o.id);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
        if (o.kind == OverlayKind::Banner) {
            if (covered) continue;  // under a full-screen ad
            const float h = static_cast<float>(o.bannerHeight);
            const float y = o.bannerPosition == BannerPosition::Top ? 0.0f : screen.y - h;
            ImGui::SetNextWindowPos(ImVec2(0, y));
            ImGui::SetNextWindowSize(ImVec2(screen.x, h));
            ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(30, 60, 110, 255));
            ImGui::Begin(("banner" + id).c_str(), nullptr, flags);
            CentredText(o.network + " ad", (h - ImGui::GetTextLineHeight()) * 0.5f);
            ImGui::End();
            ImGui::PopStyleColor();
            continue;
        }
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(screen);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(10, 10, 14, 255));
        ImGui::Begin(("full" + id).c_str(), nullptr, flags);
        const float line = ImGui::GetTextLineHeightWithSpacing();
        CentredText(o.network + (o.kind == OverlayKind::Video ? " video ad" : " ad"), screen.y * 0.5f - line);
        // Rounded up: 4.2 seconds left reads as 5, and 0 appears only when no time remains, which
        // is also when an interstitial becomes closable.
        const int secs = static_cast<int>(std::ceil(o.remaining()));
        CentredText(secs > 0 ? (o.kind == OverlayKind::Video ? "Video ends in " : "Close in ") +
                                   std::to_string(secs) + " s"
                             : std::string("Ad finished"),
                    screen.y * 0.5f + line * 0.5f);
        // Interstitials can be closed once the countdown is over; a video can be skipped at any time.
        const bool closable = o.kind == OverlayKind::Video || secs <= 0;
        ImGui::SetCursorPos(ImVec2(screen.x - 110, 20));
        // This only dims the button, which still takes presses; the closable test on the press is
        // what keeps the ad up.
        if (!closable) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.4f);
        const bool pressed = ImGui::Button(
            (o.kind == OverlayKind::Video && secs > 0 ? "Skip" + id : "Close" + id).c_str(), ImVec2(90, 50));
        if (!closable) ImGui::PopStyleVar();
        if (pressed && closable) toClose = o.id;
        ImGui::End();
        ImGui::PopStyleColor();
    }
    if (toClose) sim.CloseOverlay(toClose);
}

REGISTER_SYSTEM(AdOverlays, 800, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    // Nobody clicks close in headless or autopilot runs.
    return std::make_unique<AdOverlays>(config.headless || config.autopilot);
});

}  // namespace gw::adsdk
