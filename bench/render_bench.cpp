// The 3D pass of the gameplay scene at 1280x720 into an off-screen target, on whatever GL the machine has
// (llvmpipe on the build machines), finished with glFinish so the figure is the frame's real cost. The
// pass as it was before shadows and textures (render_today.h) runs beside it for the comparison: high
// quality should stay within twice its frame, low quality within its frame. The night frame with more and
// more street lamps shows what lights cost as their number grows. A software renderer draws on worker
// threads, so every figure is wall-clock time after glFinish (the CPU column counts the main thread alone
// and leaves the drawing threads out). No UI, physics or game code runs here: the 3D pass only.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/model_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/sky/sky_manager.h"
#include "platform/storage/player_state.h"
#include "render_today.h"
#include "town.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

struct OffscreenGl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GLuint fbo = 0, color = 0, depth = 0;
    bool ok = false;

    OffscreenGl(int w, int h) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_OPENGL);
        if (!window) return;
        gl = SDL_GL_CreateContext(window);
        if (!gl) return;
        SDL_GL_MakeCurrent(window, gl);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OffscreenGl() {
        if (gl) {
            glDeleteRenderbuffers(1, &color);
            glDeleteRenderbuffers(1, &depth);
            glDeleteFramebuffers(1, &fbo);
            SDL_GL_DeleteContext(gl);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// withModels false: the generated models are switched off, so both passes draw the same shapes. The
// scene is Gameplay unless another is named, from the game's assets unless another folder is given.
struct GameplayScene {
    gw::Engine engine;
    gw::InputSystem input;
    gw::PhysicsWorld physics{engine};
    bool ok = false;
    explicit GameplayScene(bool withModels, const char* name = "Gameplay",
                           const std::filesystem::path& assets = kAssets) {
        // The renderer finds model files under the asset folder; without it every model draws as nothing.
        gw::ModelLibrary::SetRoot(assets);
        engine.AddSystem(&input);
        auto scene = gw::scene_files::LoadScene(assets, name);
        if (!scene) return;
        engine.ActivateScene(std::move(scene));
        for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
        if (!withModels)
            for (gw::ModelRenderer* m : engine.scene().FindAll<gw::ModelRenderer>(true)) m->SetEnabled(false);
        ok = true;
    }
    ~GameplayScene() { engine.RemoveSystem(&input); }
};

constexpr int kW = 1280, kH = 720;

template <typename Renderer, typename Init, typename Setup>
void Measure(benchmark::State& state, bool withModels, Init init, Setup setup,
             const std::filesystem::path& assets = kAssets) {
    gw::log::SetConsole(false);
    gw::PlayerState::SetShared(nullptr);
    OffscreenGl context(kW, kH);
    if (!context.ok) {
        state.SkipWithError("no off-screen GL context");
        return;
    }
    GameplayScene scene(withModels, "Gameplay", assets);
    if (!scene.ok) {
        state.SkipWithError("Gameplay scene refused");
        return;
    }
    setup(scene.engine.scene());
    Renderer renderer;
    std::string why;
    if (!init(renderer, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, context.fbo);
        renderer.Draw(scene.engine.scene(), kW, kH);
        glFinish();
    }
    renderer.Shutdown();
}

// range(0): the graphics quality, 0 low, 1 high; range(1): 1 with the generated models drawn too (the
// previous pass cannot draw them, so the comparison is made without).
void BM_GameplayRenderFrame(benchmark::State& state) {
    gw::RenderSettings::Quality() = state.range(0) == 0 ? gw::RenderQuality::Low : gw::RenderQuality::High;
    Measure<gw::GlRenderer>(
        state, state.range(1) == 1,
        [](gw::GlRenderer& r, std::string& why) { return r.Init(why, kAssets / "textures"); }, [](gw::Scene&) {});
    gw::RenderSettings::Quality() = gw::RenderQuality::High;
}
BENCHMARK(BM_GameplayRenderFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// CPU time of the whole process, the renderer's drawing threads included, in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The frame with the scene's models against the same frame with each model's placeholder (a box over its
// bounds, in its colour, casting as it does) in its place, in one process and one GL context: each
// iteration is a round of 8 frames of each variant, the order turning round by round so a busy machine
// weighs on all alike, timed to glFinish. range(0): the scene, 0 Gameplay as it starts, 1 the main menu's
// site (the most models at once). The variants: "boxes", the placeholders; "bare", nothing in the models'
// place; "models" as the game draws them; "full", every model in full detail, its shadow included (the
// library pointed at a copy of the models without their low-detail versions). Counters: each variant's
// median wall and whole-process CPU milliseconds a frame (the CPU counts the software renderer's drawing
// threads too, so it says what the frame costs however busy the machine is), and the medians of the
// per-round ratios to the boxes with the lowest and highest. High quality at 1280x720; the 3D pass only
// (no UI, physics or game code).
void BM_ModelsOnScreen(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::PlayerState::SetShared(nullptr);
    gw::RenderSettings::Quality() = gw::RenderQuality::High;
    OffscreenGl context(kW, kH);
    if (!context.ok) {
        state.SkipWithError("no off-screen GL context");
        return;
    }
    namespace fs = std::filesystem;
    const fs::path fullOnly = fs::temp_directory_path() / ("gw-full-detail-" + std::to_string(::getpid()));
    fs::create_directories(fullOnly / "models");
    for (const auto& entry : fs::directory_iterator(kAssets / "models"))
        if (entry.path().extension() == ".glb")
            fs::copy_file(entry.path(), fullOnly / "models" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    GameplayScene scene(true, state.range(0) == 1 ? "MainMenu" : "Gameplay");
    gw::GlRenderer renderer;
    std::string why;
    if (!scene.ok || !renderer.Init(why, kAssets / "textures")) {
        state.SkipWithError(scene.ok ? why.c_str() : "scene refused");
        fs::remove_all(fullOnly);
        return;
    }
    const auto models = scene.engine.scene().FindAll<gw::ModelRenderer>(true);
    std::vector<gw::MeshRenderer*> boxes;
    for (gw::ModelRenderer* m : models) {
        const gw::Model* model = gw::ModelLibrary::Get(m->model);
        if (!model) continue;
        gw::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const gw::ModelNode& node : model->nodes)
            if (node.mesh >= 0)
                for (const gw::ModelPart& part : model->meshes.at(static_cast<std::size_t>(node.mesh)))
                    for (const gw::MeshVertex& v : part.mesh.vertices) {
                        const gw::Vec3 q = node.world.MultiplyPoint(v.position);
                        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
                        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
                    }
        if (lo.x > hi.x) continue;
        gw::GameObject& o = scene.engine.scene().CreateObject("Placeholder", &m->transform());
        o.transform().SetLocalPosition((lo + hi) * 0.5f);
        o.transform().SetLocalScale(hi - lo);
        auto& box = o.AddComponent<gw::MeshRenderer>();
        box.color = m->color;
        box.castShadows = m->castShadows;
        box.SetEnabled(false);
        boxes.push_back(&box);
    }
    enum Variant { kBoxes, kBare, kModels, kFull, kVariants };
    auto frames = [&](Variant v) {
        gw::ModelLibrary::SetRoot(v == kFull ? fullOnly : kAssets);
        for (gw::ModelRenderer* m : models) m->SetEnabled(v == kModels || v == kFull);
        for (gw::MeshRenderer* b : boxes) b->SetEnabled(v == kBoxes);
        glBindFramebuffer(GL_FRAMEBUFFER, context.fbo);
        renderer.Draw(scene.engine.scene(), kW, kH);  // untimed: uploads what the switch brought
        glFinish();
        constexpr int kFrames = 8;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuMs();
        for (int i = 0; i < kFrames; ++i) {
            renderer.Draw(scene.engine.scene(), kW, kH);
            glFinish();
        }
        return std::pair{
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames,
            (ProcessCpuMs() - cpuStart) / kFrames};
    };
    std::vector<double> ms[kVariants], cpu[kVariants], msRatio[kVariants], cpuRatio[kVariants];
    int round = 0;
    for (auto _ : state) {
        double t[kVariants], c[kVariants];
        for (int k = 0; k < kVariants; ++k) {
            const auto v = static_cast<Variant>((k + round) % kVariants);
            std::tie(t[v], c[v]) = frames(v);
        }
        for (int v = 0; v < kVariants; ++v) {
            ms[v].push_back(t[v]);
            cpu[v].push_back(c[v]);
            msRatio[v].push_back(t[v] / t[kBoxes]);
            cpuRatio[v].push_back(c[v] / c[kBoxes]);
        }
        ++round;
    }
    renderer.Shutdown();
    gw::ModelLibrary::SetRoot(kAssets);
    fs::remove_all(fullOnly);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    auto lowest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    auto highest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    const char* names[kVariants] = {"boxes", "bare", "models", "full"};
    for (int v = 0; v < kVariants; ++v) {
        const std::string n = names[v];
        state.counters[n + "_ms"] = median(ms[v]);
        state.counters[n + "_cpu_ms"] = median(cpu[v]);
        if (v == kBoxes) continue;
        state.counters[n + "_x"] = median(msRatio[v]);
        state.counters[n + "_x_lo"] = lowest(msRatio[v]);
        state.counters[n + "_x_hi"] = highest(msRatio[v]);
        state.counters[n + "_cpu_x"] = median(cpuRatio[v]);
        state.counters[n + "_cpu_x_lo"] = lowest(cpuRatio[v]);
        state.counters[n + "_cpu_x_hi"] = highest(cpuRatio[v]);
    }
}
BENCHMARK(BM_ModelsOnScreen)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameplayRenderFrameBefore(benchmark::State& state) {
    Measure<gw::today::GlRenderer>(
        state, false, [](gw::today::GlRenderer& r, std::string& why) { return r.Init(why); }, [](gw::Scene&) {});
}
BENCHMARK(BM_GameplayRenderFrameBefore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The whole frame of the gameplay scene's first view (the crane truck on the west road, the town ahead and
// to the sides) at quality range(0), on the game's own site (range(1) = 1) or on the ten-times town
// (range(1) = 10, scripts/construction-site --scale 10; its making is outside the timing), by day or at
// night with every street lamp lit (range(2) = 1). Models and the sky included; no UI, physics or game code.
void BM_TownRenderFrame(benchmark::State& state) {
    const std::filesystem::path assets = state.range(1) == 10 ? gw::bench::Town10() : kAssets;
    if (assets.empty()) {
        state.SkipWithError("scripts/construction-site --scale 10 failed");
        return;
    }
    const bool night = state.range(2) == 1;
    gw::RenderSettings::Quality() = state.range(0) == 0 ? gw::RenderQuality::Low : gw::RenderQuality::High;
    Measure<gw::GlRenderer>(
        state, true, [](gw::GlRenderer& r, std::string& why) { return r.Init(why, kAssets / "textures"); },
        [night](gw::Scene& scene) {
            if (!night) return;
            for (gw::SkyManager* sky : scene.FindAll<gw::SkyManager>()) {
                sky->timeOfDay = 21;
                sky->Apply();
            }
            // The lamps' bulbs come on in the frame after dusk.
            for (int i = 0; i < 2; ++i) gw::Engine::Get().Frame(1.0 / 60.0);
        },
        assets);
    gw::RenderSettings::Quality() = gw::RenderQuality::High;
}
BENCHMARK(BM_TownRenderFrame)
    ->ArgsProduct({{0, 1}, {1, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The gameplay scene at night with range(1) street lamps (range 18 m, 12 m apart, nine across) spread over
// the ground ahead of the camera, at quality range(0): what the lights cost as their number grows. Each
// pixel walks only the lamps of its light-grid cell, so 128 lamps should cost about what 32 do.
void BM_NightLights(benchmark::State& state) {
    gw::RenderSettings::Quality() = state.range(0) == 0 ? gw::RenderQuality::Low : gw::RenderQuality::High;
    const int lamps = static_cast<int>(state.range(1));
    Measure<gw::GlRenderer>(
        state, true, [](gw::GlRenderer& r, std::string& why) { return r.Init(why, kAssets / "textures"); },
        [lamps](gw::Scene& scene) {
            for (gw::SkyManager* sky : scene.FindAll<gw::SkyManager>()) {
                sky->timeOfDay = 21;
                sky->Apply();
            }
            const gw::Camera* camera = gw::Camera::Shown(scene);
            if (!camera) return;
            const gw::Vec3 eye = camera->transform().position();
            gw::Vec3 ahead = camera->transform().forward();
            ahead = gw::Vec3{ahead.x, 0, ahead.z}.normalized();
            const gw::Vec3 side{ahead.z, 0, -ahead.x};
            for (int i = 0; i < lamps; ++i) {
                const float across = static_cast<float>(i % 9 - 4) * 12, along = 6 + static_cast<float>(i / 9) * 12;
                gw::Vec3 at = eye + ahead * along + side * across;
                at.y = 6;
                auto& lamp = scene.CreateObject("Lamp").AddComponent<gw::PointLight>();
                lamp.transform().SetPosition(at);
            }
        });
    gw::RenderSettings::Quality() = gw::RenderQuality::High;
}
BENCHMARK(BM_NightLights)
    ->ArgsProduct({{0, 1}, {0, 4, 32, 128}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// What a pass costs before it draws anything: the output cleared alone (range(0) = 0), then after one or two
// depth-only targets of range(1) texels a side that are only cleared. The high-quality frame has three
// passes (shadow map, frame, anti-aliasing) where the previous one had one.
void BM_EmptyPasses(benchmark::State& state) {
    gw::log::SetConsole(false);
    OffscreenGl context(kW, kH);
    if (!context.ok) {
        state.SkipWithError("no off-screen GL context");
        return;
    }
    const int side = static_cast<int>(state.range(1));
    GLuint fbo[2] = {}, depth[2] = {};
    glGenFramebuffers(2, fbo);
    glGenTextures(2, depth);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, depth[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, side, side, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth[i], 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
    }
    const int passes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < passes; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
            glViewport(0, 0, side, side);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, context.fbo);
        glViewport(0, 0, kW, kH);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
    glDeleteFramebuffers(2, fbo);
    glDeleteTextures(2, depth);
}
BENCHMARK(BM_EmptyPasses)
    ->Args({0, 1024})
    ->Args({1, 1024})
    ->Args({2, 1024})
    ->Args({1, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
