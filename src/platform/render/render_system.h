#pragma once
// The window and the renderer (engine system, rank 900, last in the frame).
//
// Windowed runs open a resizable SDL window with an OpenGL 3.3 core context and vsync, forward its
// events to the input system and draw every frame: the 3D pass, then the UI pass (the scene's UI, then
// the overlays) through Dear ImGui. Headless runs draw nothing, unless screenshots were asked for: then an
// off-screen GL context (SDL's "offscreen" driver) renders the frames that capture. The UI pass runs in
// every mode, so overlays behave the same with or without a screen.
#include <functional>
#include <memory>

#include "platform/core/math.h"
#include "platform/core/system.h"

struct ImDrawList;

namespace gw {

struct RunConfig;
class Scene;

class RenderSystem : public EngineSystem {
public:
    enum class Mode { Null, Offscreen, Window };

    // Opens what the run needs; when the window or context cannot be had, logs why and runs as Null.
    explicit RenderSystem(const RunConfig& config);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Active();
    Mode mode() const;

    // The scene's UI, drawn into the background draw list of each frame (the UI module's drawer unless
    // replaced).
    using UiDrawer = std::function<void(Scene& scene, ImDrawList* drawList, Vec2 screenSize)>;
    void SetUiDrawer(UiDrawer drawer);

    // Overlays draw with ImGui widgets after the UI, inside the ImGui frame, in the order added. An
    // overlay may remove itself (or others) while drawing.
    // A run that draws nothing (headless, no capture due) runs the ImGui frame only while some overlay
    // takes input: wantsInput says when (none: always); an overlay that only shows something is skipped.
    using OverlayId = int;
    static OverlayId AddOverlay(std::function<void()> draw, std::function<bool()> wantsInput = {});
    static void RemoveOverlay(OverlayId id);

    void OnRender() override;
    void OnQuit() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gw
