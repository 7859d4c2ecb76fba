#include "platform/render/render_system.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <algorithm>
#include <optional>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/core/compat.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/gl_renderer.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/render/model.h"
#include "platform/render/model_renderer.h"
#include "platform/render/screen.h"
#include "platform/render/screen_capture.h"
#include "platform/render/sdl_input.h"
#include "platform/render/textures.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_sprites.h"

namespace gw {

REGISTER_SYSTEM(RenderSystem, 900, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<RenderSystem>(config);
});

namespace {

constexpr std::size_t kMaxFontFileBytes = std::size_t{16} * 1024 * 1024;

struct Overlay {
    RenderSystem::OverlayId id;
    std::function<void()> draw;
    std::function<bool()> wantsInput;
};
struct Overlays {
    std::vector<Overlay> list;
    RenderSystem::OverlayId next = 1;
};
// A function-local static is built on first use, so code that runs during static initialisation
// can already add overlays.
Overlays& TheOverlays() {
    static Overlays o;
    return o;
}

// Not owned: the constructor sets it and the destructor clears it.
RenderSystem* g_active = nullptr;

// ImGui reports what it had to repair (a window left open by an overlay that threw) through this.
void LogImGuiRecovery(void*, const char* fmt, ...) {
    // Longer messages are cut to 511 characters and the terminating zero.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    // The text goes in as an argument, not as the format, so braces in it are printed as they are.
    log::Error("UI pass: {}", buffer);
}

// A font file is checked before ImGui sees it: ImGui stops the program on a file it cannot parse.
bool ReadFont(const std::filesystem::path& file, std::vector<unsigned char>& out, std::string& why) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = "not found";
        return false;
    }
    // Checked before the buffer is sized, so a huge file costs no memory. Exactly 16777216 bytes
    // still passes; one more is refused.
    if (size == 0 || size > kMaxFontFileBytes) {
        why = "size " + std::to_string(size) + " bytes is not that of a font";
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        why = "cannot be read";
        return false;
    }
    stbtt_fontinfo info;
    // Font 0 is at offset 0 in a plain font file and further in for a collection. A negative
    // offset means the bytes do not start like a font at all.
    int offset = stbtt_GetFontOffsetForIndex(out.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, out.data(), offset)) {
        why = "not a TrueType font";
        return false;
    }
    return true;
}

}  // namespace

// Defined by the UI module; until it is linked the UI pass draws overlays only.
[[gnu::weak]] void DrawUi(Scene& scene, ImDrawList* drawList, Vec2 screenSize);

struct RenderSystem::Impl {
    Mode mode = Mode::Null;
    bool sdlVideo = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool vsync = false;
    bool unpaced = false;  // --unpaced: no vsync and no pace
    bool gles = false;  // the context is OpenGL ES (else desktop core)
    ImGuiContext* imgui = nullptr;
    bool imguiGl = false;
    // The UI's font atlas in GL; made again after sizes are added.
    GLuint fontTexture = 0;
    bool fontUploaded = false;
    // The UI faces; the atlas reads their bytes in place. A size is baked when a frame first draws it.
    struct Face {
        std::vector<unsigned char> bytes;
        bool bold = false;
        std::array<bool, UiFonts::kSizes.size()> baked{};
    };
    std::vector<Face> faces;
    GlRenderer renderer;
    SdlInputTranslator translator;
    UiDrawer drawer;
    bool cursorLocked = false;
    int width = 0, height = 0;
    int maxTarget = 4096;
    std::chrono::steady_clock::time_point lastPresent = std::chrono::steady_clock::now();
    bool shutDown = false;
    // Preparing an upcoming scene's frame (SceneManager's warmers); its pieces hold this only weakly.
    int warmer = 0;
    std::shared_ptr<Impl*> self;
    bool shownFirst = false;
    std::filesystem::path fontFolder;
    bool fontsLoaded = false;

    bool OpenGl(const RunConfig& config, bool offscreen);
    void LoadFonts();
    void Bake(Face& face, std::size_t size);
    void BakeWhatTheUiNeeds(Scene& scene);
    void UpdateSize();
    void UiFrame(Scene& scene, bool draw);
    void CreateUiDeviceObjects();
    void UploadFontAtlas();
    struct PointerSeen {
        ImVec2 pos;
        bool down[3] = {};
    };
    // The pointer at the last frame whose ImGui frame was skipped, until the next one runs.
    std::optional<PointerSeen> skippedPointer;
    void Capture(Scene& scene, const CaptureRequest& request);
    void PumpEvents();
    void Pace();
    void CheckGlErrors();
    void Close();
    int glErrorsLogged = 0;
};

bool RenderSystem::Impl::OpenGl(const RunConfig& config, bool offscreen) {
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // A phone game: the touch screen is the pointer, and the mouse must not pretend to be a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error("Renderer: video could not start: {}", SDL_GetError());
        return false;
    }
    sdlVideo = true;
    // The same renderer runs on desktop OpenGL 3.3 core and on OpenGL ES 3.0 (phones, browsers); --gles
    // asks for the latter on the desktop so what the phone build draws can be run and tested here.
    const char* const api = config.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // A single-sampled window: the frame is scaled up into it by a blit, which a multisampled one refuses;
    // the renderer anti-aliases in its own pass.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    const int w = std::max(1, config.screenWidth), h = std::max(1, config.screenHeight);
    Uint32 flags = SDL_WINDOW_OPENGL | (offscreen ? 0u : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
    window = SDL_CreateWindow("Groundworks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        log::Error("Renderer: the window could not be opened: {}", SDL_GetError());
        return false;
    }
    gl = SDL_GL_CreateContext(window);
    if (!gl) {
        log::Error("Renderer: no {} context: {}", api, SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, gl);
    gles = !epoxy_is_desktop_gl();
    if (gles != config.gles || epoxy_gl_version() < (gles ? 30 : 33)) {
        log::Error("Renderer: got {} {}.{} where {} is needed", gles ? "OpenGL ES" : "OpenGL", epoxy_gl_version() / 10,
                   epoxy_gl_version() % 10, api);
        return false;
    }
    if (!offscreen && config.unpaced) {
        unpaced = true;
        SDL_GL_SetSwapInterval(0);
        log::Info("Renderer: unpaced; frames follow one another as fast as they are made");
    } else if (!offscreen) {
        vsync = SDL_GL_SetSwapInterval(1) == 0;
        if (!vsync) log::Info("Renderer: no vsync ({}); frames are paced to 60 per second", SDL_GetError());
    }
    std::string why;
    ModelLibrary::SetRoot(config.assets);
    if (!renderer.Init(why, config.assets / "textures")) {
        log::Error("Renderer: {}", why);
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    maxTarget = std::max(1, static_cast<int>(maxSize));
    log::Info("Renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

void RenderSystem::Impl::LoadFonts() {
    fontsLoaded = true;
    ImGuiIO& io = ImGui::GetIO();
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    for (const char* name : files) {
        std::filesystem::path file = fontFolder / name;
        std::vector<unsigned char> bytes;
        std::string why;
        if (!ReadFont(file, bytes, why)) {
            log::Error("UI font {}: {}; using the built-in font", file.string(), why);
            continue;
        }
        faces.push_back({std::move(bytes), std::string(name).find("Bold") != std::string::npos, {}});
    }
    // The first face at the smallest size is ImGui's default font (overlays use it); the rest wait for a
    // frame that draws them.
    if (!faces.empty()) Bake(faces.front(), 0);
    if (io.Fonts->Fonts.Size == 0) io.Fonts->AddFontDefault();
}

void RenderSystem::Impl::Bake(Face& face, std::size_t size) {
    const float px = UiFonts::kSizes.at(size);
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    // Large sizes are rasterised without horizontal oversampling: at 40 px and more it changes no edge a
    // player can tell, and it tripled the atlas (building it was the largest cost of the first frame).
    if (px >= 40) cfg.OversampleH = 1;
    std::snprintf(cfg.Name, sizeof cfg.Name, "DejaVuSans%s %.0fpx", face.bold ? "-Bold" : "", px);
    ImGui::GetIO().Fonts->AddFontFromMemoryTTF(face.bytes.data(), static_cast<int>(face.bytes.size()), px, &cfg,
                                               UiFonts::kGlyphRanges);
    face.baked.at(size) = true;
}

void RenderSystem::Impl::BakeWhatTheUiNeeds(Scene& scene) {
    std::vector<std::pair<float, bool>> wanted;
    UiFontRequests(scene, Vec2{static_cast<float>(width), static_cast<float>(height)}, wanted);
    bool added = false;
    for (auto [px, bold] : wanted) {
        const auto size = static_cast<std::size_t>(UiFonts::NearestSizeIndex(px));
        for (Face& f : faces)
            if (f.bold == bold && !f.baked.at(size)) {
                Bake(f, size);
                added = true;
            }
    }
    // Adding a font drops the atlas; it is built again with every size before the next ImGui frame.
    if (added) fontUploaded = false;
}

// The UI back end makes its shader and buffers here, but not its font texture: it would build the atlas and
// send it as RGBA, four times the bytes of the one channel it has (on a software rasteriser that cost more
// than building the atlas, at the start and again at every new font size). It is shown a one-texel stand-in
// atlas for that part, and the texture it makes of it is dropped at once; UploadFontAtlas sends the real one.
void RenderSystem::Impl::CreateUiDeviceObjects() {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* atlas = io.Fonts;
    ImFontAtlas standIn;
    standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
    *standIn.TexPixelsRGBA32 = 0;
    standIn.TexWidth = standIn.TexHeight = 1;
    io.Fonts = &standIn;
    const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = atlas;
    if (!made) log::Error("Renderer: the UI shader did not build; the UI may not be drawn");
}

// Builds the atlas if it must and sends it to GL as the UI's font texture. The atlas is one channel of
// coverage; the texture reads it as white of that alpha, which is what the UI shader expects. (WebGL 2 has
// no swizzled reads, so the browser sends the four channels.)
void RenderSystem::Impl::UploadFontAtlas() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    GLint last = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
    if (!fontTexture) glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
#if defined(GW_PLATFORM_WEB)
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
#endif
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture)));
    // GL holds the pixels now; the atlas keeps its glyph tables (it is built again when a size is added).
    atlas.ClearTexData();
    fontUploaded = true;
}

// In a window the drawable size in pixels is the truth and is passed on to Screen and UiScreen. In
// the other modes Screen is the truth and is only read.
void RenderSystem::Impl::UpdateSize() {
    if (mode == Mode::Window && window) {
        SDL_GL_GetDrawableSize(window, &width, &height);
        // At least 1 each way, since Capture divides by both.
        width = std::max(width, 1);
        height = std::max(height, 1);
        Screen::SetSize(width, height);
        UiScreen::SetSize({static_cast<float>(width), static_cast<float>(height)});
    } else {
        width = Screen::width();
        height = Screen::height();
    }
}

void RenderSystem::Impl::UiFrame(Scene& scene, bool draw) {
    ImGuiIO& io = ImGui::GetIO();
    if (draw && !fontsLoaded) LoadFonts();
    if (draw) BakeWhatTheUiNeeds(scene);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // ImGui follows the game's pointer (mouse, first finger or scripted input), so overlays answer the
    // same presses the game sees.
    const Vec2 p = Input::mousePosition();
    PointerSeen pointer;
    pointer.pos = ImVec2(p.x, h - p.y);
    for (int b = 0; b < 3; ++b) pointer.down[b] = Input::GetMouseButton(b) || Input::GetMouseButtonDown(b);
    // Nothing drawn and no overlay taking input: the frame would change nothing anyone sees or presses.
    if (!draw && std::none_of(TheOverlays().list.begin(), TheOverlays().list.end(),
                              [](const Overlay& o) { return !o.wantsInput || o.wantsInput(); })) {
        skippedPointer = pointer;
        return;
    }
    if (!fontsLoaded) LoadFonts();
    if (imguiGl && !fontUploaded) {
        UploadFontAtlas();
    } else if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int aw = 0, ah = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &aw, &ah);
    }
    io.DisplaySize = ImVec2(w, h);
    if (skippedPointer) {
        // Back from skipped frames: ImGui first sees the pointer as the last skipped frame left it, so a
        // press or release is told apart from a finger already held, as in a run that skipped nothing.
        io.DeltaTime = 1e-4f;
        io.MousePos = skippedPointer->pos;
        for (int b = 0; b < 3; ++b) io.MouseDown[b] = skippedPointer->down[b];
        io.MouseWheel = 0;
        if (imguiGl) ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::Render();
        skippedPointer.reset();
    }
    io.DeltaTime = std::max(Engine::Get().unscaledDeltaTime(), 1e-4f);
    io.MousePos = pointer.pos;
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = pointer.down[b];
    io.MouseWheel = Input::GetAxis("Mouse ScrollWheel") * 10.0f;

    if (imguiGl) ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    try {
        if (draw && drawer) drawer(scene, background, Vec2{w, h});
    } catch (const std::exception& e) {
        log::Error("Exception in UI drawing: {}", e.what());
    }
    std::vector<OverlayId> ids;
    for (auto& o : TheOverlays().list) ids.push_back(o.id);
    for (OverlayId id : ids) {
        auto& list = TheOverlays().list;
        auto it = std::find_if(list.begin(), list.end(), [&](const Overlay& o) { return o.id == id; });
        if (it == list.end()) continue;  // removed by an earlier overlay this frame
        std::function<void()> draw = it->draw;
        try {
            draw();
        } catch (const std::exception& e) {
            log::Error("Exception in overlay {}: {}", id, e.what());
        }
    }
    ImGui::ErrorCheckEndFrameRecover(&LogImGuiRecovery);
    ImGui::Render();
}

// Draws the scene and UI again at superSize times the screen size into a temporary framebuffer and
// saves the pixels as PNG. It needs the context current and this frame's UiFrame done.
void RenderSystem::Impl::Capture(Scene& scene, const CaptureRequest& request) {
    int n = request.superSize;
    if (width * n > maxTarget || height * n > maxTarget) {
        // The largest whole factor that fits both ways. A 1280x720 screen at 4x would be 5120
        // wide; with a limit of 4096 the factors are 3 and 5, so it is captured at 3x, 3840x2160.
        int fit = std::max(1, std::min(maxTarget / width, maxTarget / height));
        log::Error("Screen capture {}: {}x{} is over the renderer's limit of {}; captured at {}x", request.file.string(),
                   width * n, height * n, maxTarget, fit);
        n = fit;
    }
    const int W = width * n, H = height * n;
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    std::vector<std::uint8_t> pixels;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // The UI pass and the read-back below use whichever framebuffer is bound, so this one must
        // still be bound when Draw returns.
        renderer.Draw(scene, W, H);
        if (ImDrawData* ui = imguiGl ? ImGui::GetDrawData() : nullptr) {
            // The UI is laid out in screen units, and this scale enlarges it to the capture. It
            // goes back to 1 because the same draw data serves the frame's other captures.
            ui->FramebufferScale = ImVec2(static_cast<float>(n), static_cast<float>(n));
            ImGui_ImplOpenGL3_RenderDrawData(ui);
            ui->FramebufferScale = ImVec2(1, 1);
        }
        pixels.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The temporary objects go on both paths; an incomplete framebuffer is recognised afterwards
    // by its empty pixels.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    if (pixels.empty()) {
        log::Error("Screen capture {} failed: no {}x{} render target", request.file.string(), W, H);
        return;
    }
    // GL rows run from the bottom; PNG rows from the top. The screen is opaque whatever the UI's alpha.
    const std::size_t row = static_cast<std::size_t>(W) * 4;
    // Swaps rows in pairs from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < H / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(H - 1 - y)));
    // Alpha is every fourth byte, starting at index 3.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::string why;
    if (WritePng(request.file, W, H, pixels, why))
        log::Info("Screenshot saved: {} ({}x{})", request.file.string(), W, H);
    else
        log::Error("Screen capture {} failed: {}", request.file.string(), why);
}

// Empties SDL's queue. Quit, pause and resume act on the engine at once, while input events are
// gathered and pushed in order at the end.
void RenderSystem::Impl::PumpEvents() {
    // The translator is told together with SDL, so both agree on relative motion before the events
    // below are read.
    if (Screen::cursorLocked() != cursorLocked) {
        cursorLocked = Screen::cursorLocked();
        SDL_SetRelativeMouseMode(cursorLocked ? SDL_TRUE : SDL_FALSE);
        translator.SetRelative(cursorLocked);
    }
    Engine& engine = Engine::Get();
    InputSystem* input = InputSystem::Active();
    std::vector<InputEvent> events;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                events.push_back(InputEvent::Quit());
                engine.RequestQuit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                events.push_back(InputEvent::FocusLost());
                engine.Pause();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                events.push_back(InputEvent::FocusGained());
                engine.Resume();
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        events.push_back(InputEvent::Quit());
                        engine.RequestQuit();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // A single minimise can send both of these events, so Pause may be called
                        // twice in a row, and Resume likewise on the way back.
                        events.push_back(InputEvent::FocusLost());
                        engine.Pause();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        events.push_back(InputEvent::FocusGained());
                        engine.Resume();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Done in the middle of the queue so that events after the resize are
                        // translated with the new width and height.
                        UpdateSize();
                        break;
                    default:
                        break;
                }
                break;
            default:
                translator.Translate(ev, width, height, events);
                break;
        }
    }
    // With no active input system the events are dropped, but the engine has still been told to
    // quit, pause or resume.
    if (input)
        for (const InputEvent& e : events) input->Push(e);
}

void RenderSystem::Impl::Pace() {
    // With vsync the buffer swap waits for the display; without it (or while minimised, when drivers stop
    // waiting) the frame is held to a sixtieth of a second. Where the host paces frames, it already has.
    if (compat::kHostPacesFrames || unpaced) return;
    const bool minimised = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED);
    auto now = std::chrono::steady_clock::now();
    if (!vsync || minimised) {
        auto next = lastPresent + std::chrono::microseconds(16667);
        if (now < next) std::this_thread::sleep_until(next);
        now = std::chrono::steady_clock::now();
    }
    lastPresent = now;
}

// A call the context does not have (a desktop-only one on ES) fails quietly with an error flag; the first
// few are logged so they are found, without flooding the log every frame.
void RenderSystem::Impl::CheckGlErrors() {
    constexpr int kMaxLogged = 5;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (glErrorsLogged < kMaxLogged)
            log::Error("Renderer: GL error 0x{:04X} in a frame{}", static_cast<unsigned>(e),
                       ++glErrorsLogged == kMaxLogged ? "; further GL errors are not logged" : "");
        if (e == GL_CONTEXT_LOST) break;
    }
}

void RenderSystem::Impl::Close() {
    if (shutDown) return;
    shutDown = true;
    UiSprites::SetLookup(nullptr);
    if (imgui) {
        ImGui::SetCurrentContext(imgui);
        if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
        if (fontTexture) glDeleteTextures(1, &fontTexture);
        fontTexture = 0;
        ImGui::DestroyContext(imgui);
        imgui = nullptr;
    }
    if (gl) {
        Textures::ReleaseGl();
        renderer.Shutdown();
        SDL_GL_DeleteContext(gl);
        gl = nullptr;
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo = false;
}

RenderSystem::RenderSystem(const RunConfig& config) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    const bool wantsGl = !config.headless || !config.screenshots.empty();
    if (wantsGl) {
        const bool offscreen = config.headless;
        if (s.OpenGl(config, offscreen)) {
            s.mode = offscreen ? Mode::Offscreen : Mode::Window;
        } else {
            log::Error("Renderer: running without a renderer; nothing is drawn and screenshots are skipped");
            s.renderer.Shutdown();
            if (s.gl) SDL_GL_DeleteContext(s.gl);
            if (s.window) SDL_DestroyWindow(s.window);
            s.gl = nullptr;
            s.window = nullptr;
        }
    }
    if (s.mode == Mode::Window) {
        s.UpdateSize();
    } else {
        Screen::SetSize(std::max(1, config.screenWidth), std::max(1, config.screenHeight));
        s.width = Screen::width();
        s.height = Screen::height();
    }

    s.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(s.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no layout file: overlays place themselves
    io.LogFilename = nullptr;
    // Without GL the UI runs a frame only for an overlay that takes input; the faces are read for the first.
    s.fontFolder = config.assets / "fonts";
    if (s.mode != Mode::Null) s.LoadFonts();
    if (s.mode != Mode::Null) {
        s.imguiGl = ImGui_ImplOpenGL3_Init(s.gles ? "#version 300 es" : "#version 330 core");
        if (!s.imguiGl) log::Error("Renderer: the UI renderer did not start; the UI is not drawn");
        if (s.imguiGl) s.CreateUiDeviceObjects();
        Textures::AttachGl();
        s.self = std::make_shared<Impl*>(&s);
        s.warmer = SceneManager::AddPrefetchWarmer([weak = std::weak_ptr<Impl*>(s.self)](
                                                       const Scene& upcoming, std::vector<std::function<void()>>& pieces) {
            auto on = [weak](auto work) {
                return [weak, work] {
                    if (auto self = weak.lock(); self && !(*self)->shutDown) work((*self)->renderer);
                };
            };
            pieces.push_back(on([](GlRenderer& r) { r.PrepareAheadPiece(); }));  // the shaders
            pieces.push_back(on([](GlRenderer& r) { r.PrepareAheadPiece(); }));  // the material textures
            std::vector<std::string> models;
            for (const ModelRenderer* m : upcoming.FindAll<ModelRenderer>(true))
                if (!m->model.empty() && std::find(models.begin(), models.end(), m->model) == models.end())
                    models.push_back(m->model);
            for (const std::string& name : models) {
                // Reading a file and uploading it are a piece each: either may take a while.
                pieces.push_back([name] {
                    ModelLibrary::Get(name);
                    ModelLibrary::GetLowDetail(name);
                });
                pieces.push_back(on([name](GlRenderer& r) {
                    r.UploadAhead(ModelLibrary::Get(name));
                    r.UploadAhead(ModelLibrary::GetLowDetail(name));
                }));
            }
        });
    }
    UiSprites::SetLookup([](const std::string& sprite) { return Textures::Find(sprite); });
    if (&DrawUi) s.drawer = [](Scene& scene, ImDrawList* list, Vec2 size) { DrawUi(scene, list, size); };
    g_active = this;
}

RenderSystem::~RenderSystem() {
    if (impl_->warmer) SceneManager::RemovePrefetchWarmer(impl_->warmer);
    impl_->self.reset();
    impl_->Close();
    if (g_active == this) g_active = nullptr;
}

RenderSystem* RenderSystem::Active() { return g_active; }
RenderSystem::Mode RenderSystem::mode() const { return impl_->mode; }
void RenderSystem::SetUiDrawer(UiDrawer drawer) { impl_->drawer = std::move(drawer); }

RenderSystem::OverlayId RenderSystem::AddOverlay(std::function<void()> draw, std::function<bool()> wantsInput) {
    Overlays& o = TheOverlays();
    OverlayId id = o.next++;
    o.list.push_back({id, std::move(draw), std::move(wantsInput)});
    return id;
}

// An id that is not in the list changes nothing.
void RenderSystem::RemoveOverlay(OverlayId id) {
    auto& list = TheOverlays().list;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Overlay& o) { return o.id == id; }), list.end());
}

void RenderSystem::OnRender() {
    Impl& s = *impl_;
    if (s.shutDown) return;
    Scene& scene = Engine::Get().scene();
    ImGui::SetCurrentContext(s.imgui);
    s.UpdateSize();
    std::vector<CaptureRequest> captures = ScreenCapture::TakePending();
    // Without a window the UI is drawn only for a capture; overlays (ads) still run their frame.
    s.UiFrame(scene, s.mode == Mode::Window || (s.mode == Mode::Offscreen && !captures.empty()));
    if (s.mode == Mode::Null) {
        for (const CaptureRequest& c : captures)
            log::Error("Screen capture {} skipped: this run has no renderer", c.file.string());
        return;
    }
    SDL_GL_MakeCurrent(s.window, s.gl);
    if (s.mode == Mode::Window) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        s.renderer.Draw(scene, s.width, s.height);
        if (s.imguiGl) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    for (const CaptureRequest& c : captures) s.Capture(scene, c);
    s.CheckGlErrors();
    if (s.mode == Mode::Window) {
        SDL_GL_SwapWindow(s.window);
        // The start's end as a player sees it (bench/rounds/cold_start.sh times it).
        if (!s.shownFirst) log::Info("Renderer: first frame shown");
        s.shownFirst = true;
        s.Pace();
    }
    s.PumpEvents();
}

void RenderSystem::OnQuit() { impl_->Close(); }

}  // namespace gw
