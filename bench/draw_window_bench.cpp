// The gameplay frame drawn into a real window of 1280x720 and shown, as a player's screen gets it: the 3D
// pass (shadow map, sky, scene, anti-aliasing and scaling pass) into the window's back buffer, then the
// buffer swap, without vsync. On a software renderer the swap copies the finished frame to the X server,
// so each frame is waited for; the figure is wall time per frame. Needs an X display (run under
// `xvfb-run -a -s '-screen 0 1280x720x24'`); without one it is skipped.
//
// range(0): 0 desktop OpenGL 3.3 core, 1 OpenGL ES 3.0 (the phone build's API); range(1): quality, 0 low,
// 1 high; range(2): 1 also runs the engine's frame (input, physics, the game's code) before each draw,
// 0 draws the scene as it stands. The scene is loaded and run for 60 frames first, with its models; the UI
// is not drawn. The label is the GL renderer the context got.
//
// GW_DRAW_SHOT=FILE.png saves the window's last frame, to compare with what the peer engine draws.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/model.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen_capture.h"
#include "platform/storage/player_state.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";
constexpr int kW = 1280, kH = 720;

struct WindowGl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::string error;

    explicit WindowGl(bool gles) {
        if (!std::getenv("DISPLAY")) {
            error = "no X display (run under xvfb-run)";
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, std::getenv("GW_NODEPTH") ? 0 : 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        window = SDL_CreateWindow("draw bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) {
            error = std::string("no window: ") + SDL_GetError();
            return;
        }
        gl = SDL_GL_CreateContext(window);
        if (!gl) {
            error = std::string("no GL context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window, gl);
        if (epoxy_is_desktop_gl() == gles) {
            error = "the context is not of the API asked for";
            return;
        }
        SDL_GL_SetSwapInterval(0);
    }
    ~WindowGl() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return error.empty(); }
};

void SaveShot(const char* file) {
    std::vector<std::uint8_t> pixels(std::size_t{kW} * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const std::size_t row = std::size_t{kW} * 4;
    for (int y = 0; y < kH / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * y),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (kH - 1 - y)));
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::string why;
    if (!gw::WritePng(file, kW, kH, pixels, why)) std::fprintf(stderr, "GW_DRAW_SHOT: %s\n", why.c_str());
}

void BM_GameplayWindowFrame(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::PlayerState::SetShared(nullptr);
    gw::RenderSettings::Quality() = state.range(1) == 0 ? gw::RenderQuality::Low : gw::RenderQuality::High;
    const bool stepped = state.range(2) == 1;
    WindowGl context(state.range(0) == 1);
    if (!context.ok()) {
        state.SkipWithError(context.error.c_str());
        return;
    }
    gw::ModelLibrary::SetRoot(kAssets);
    gw::Engine engine;
    gw::InputSystem input;
    gw::PhysicsWorld physics{engine};
    engine.AddSystem(&input);
    auto loaded = gw::scene_files::LoadScene(kAssets, "Gameplay");
    if (!loaded) {
        state.SkipWithError("Gameplay scene refused");
        engine.RemoveSystem(&input);
        return;
    }
    engine.ActivateScene(std::move(loaded));
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    gw::GlRenderer renderer;
    std::string why;
    if (!renderer.Init(why, kAssets / "textures")) {
        state.SkipWithError(why.c_str());
        engine.RemoveSystem(&input);
        return;
    }
    auto frame = [&] {
        if (stepped) engine.Frame(1.0 / 60.0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer.Draw(engine.scene(), kW, kH);
        SDL_GL_SwapWindow(context.window);
        SDL_PumpEvents();
    };
    // The first frames upload the models and let the driver compile its shader variants.
    for (int i = 0; i < 30; ++i) frame();
    for (auto _ : state) frame();
    if (const char* shot = std::getenv("GW_DRAW_SHOT")) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer.Draw(engine.scene(), kW, kH);
        SaveShot(shot);
    }
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                   std::string(epoxy_is_desktop_gl() ? " GL " : " ES ") +
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    renderer.Shutdown();
    engine.RemoveSystem(&input);
    gw::RenderSettings::Quality() = gw::RenderQuality::High;
}
BENCHMARK(BM_GameplayWindowFrame)
    ->ArgNames({"es", "high", "stepped"})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 1})
    ->Args({0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
