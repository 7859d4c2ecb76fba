#include "platform/render/screenshot_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace gw {

REGISTER_SYSTEM(ScreenshotSystem, 950, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    if (config.screenshots.empty()) return nullptr;
    return std::make_unique<ScreenshotSystem>(config.screenshots);
});

ScreenshotSystem::ScreenshotSystem(const std::vector<ScreenshotRequest>& requests) {
    // An absolute path passes through ScreenCapture::ResolvePath unchanged, so these files stay
    // out of the data folder's "screenshots".
    for (const ScreenshotRequest& r : requests)
        planned_.push_back({r.at, std::filesystem::absolute(std::filesystem::path(r.file))});
    std::stable_sort(planned_.begin(), planned_.end(), [](auto& a, auto& b) { return a.at < b.at; });
}

// Asked for at the start of the frame, so the renderer writes it at the end of the same frame.
void ScreenshotSystem::OnBeginFrame() {
    const double now = Engine::Get().unscaledTime();
    // The 1e-9 tolerance lets a clock at 0.9999999999 satisfy a moment of 1.0. Everything due goes
    // in the same frame.
    while (!planned_.empty() && planned_.front().at <= now + 1e-9) {
        ScreenCapture::CaptureScreenshot(planned_.front().file.string(), 1);
        planned_.erase(planned_.begin());
    }
}

void ScreenshotSystem::OnQuit() {
    // A request that never comes due only keeps an off-screen context for captures asked for in code.
    for (const Planned& p : planned_)
        if (std::isfinite(p.at))
            log::Error("Screenshot {} not taken: the run ended before {} s", p.file.string(), p.at);
    planned_.clear();
}

}  // namespace gw
