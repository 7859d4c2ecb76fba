// The page around the game: its hide and unload events (a phone's pause and kill), the browser's back
// gesture, and the canvas's drawing size.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/run_config.h"
#include "platform/core/system.h"
#include "platform/render/render_settings.h"
#include "platform/storage/player_state.h"
#include "platform/ui/event_system.h"

namespace gw {
namespace {

// The drawing size per CSS pixel, by graphics quality. A phone's full device pixel ratio (2.6 on many) is
// several times the fill of what reads well on a small screen; high quality gets 1.5 at most.
double PixelScale(RenderQuality quality, double devicePixelRatio) {
    const double cap = quality == RenderQuality::High ? 1.5 : 1.0;
    return std::clamp(devicePixelRatio, 1.0, cap);
}

// The back key is Escape to the input system.
void PushBackKey(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
}

void ReleaseBackKey(void*) {
    PushBackKey(false);
}

// Keeps the canvas's drawing buffer at its shown size times the quality's pixel scale, so the page fills the
// screen in either orientation and follows rotation.
class PageCanvas : public EngineSystem {
public:
    void OnBeginFrame() override {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (!window) return;
        double cssW = 0, cssH = 0;
        if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
        const double scale = PixelScale(RenderSettings::Quality(), emscripten_get_device_pixel_ratio());
        const int w = std::max(1, static_cast<int>(std::lround(cssW * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(cssH * scale)));
        int curW = 0, curH = 0;
        SDL_GetWindowSize(window, &curW, &curH);
        if (w == curW && h == curH) return;
        SDL_SetWindowSize(window, w, h);
        log::Info("Canvas {}x{} ({:.0f}x{:.0f} CSS pixels at {:.2f})", w, h, cssW, cssH, scale);
    }
};

REGISTER_SYSTEM(PageCanvas, 890, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    if (config.headless) return nullptr;
    return std::make_unique<PageCanvas>();
});

}  // namespace
}  // namespace gw

extern "C" {

// The page is hidden or about to go (a phone's pause or kill): what the player has is written now, and the
// page copies it to IndexedDB; the next frame may never come.
EMSCRIPTEN_KEEPALIVE void gw_page_hidden() {
    try {
        gw::PlayerState::Shared().Flush();
    } catch (const std::exception& e) {
        gw::log::Error("Player state not saved: {}", e.what());
    }
}

// The browser's back gesture is the phone's back key.
EMSCRIPTEN_KEEPALIVE void gw_back_key() {
    gw::PushBackKey(true);
    // Released a few frames later, as a finger would.
    emscripten_async_call(gw::ReleaseBackKey, nullptr, 100);
}

// What the page's tests and benchmarks ask the running game, as text ("" when there is no answer):
//   "center", path: the screen centre of a shown UI object, in canvas pixels from the bottom-left: "x y"
//   "euler", path:  a scene object's local Euler angles: "x y z"
//   "int", key:     a player state value
//   "scene":        the active scene's name
EMSCRIPTEN_KEEPALIVE const char* gw_query(const char* what, const char* arg) {
    static std::string answer;
    answer.clear();
    const std::string q = what ? what : "";
    const std::string a = arg ? arg : "";
    if (q == "center") {
        gw::Vec2 c;
        if (gw::EventSystem::CenterOf(a, c)) answer = fmt::format("{} {}", c.x, c.y);
    } else if (q == "euler") {
        if (gw::GameObject* o = gw::Engine::Get().scene().FindPath(a)) {
            const gw::Vec3 e = o->transform().localEulerAngles();
            answer = fmt::format("{} {} {}", e.x, e.y, e.z);
        }
    } else if (q == "int") {
        answer = std::to_string(gw::PlayerState::GetInt(a));
    } else if (q == "scene") {
        answer = gw::Engine::Get().scene().name();
    }
    return answer.c_str();
}
}
