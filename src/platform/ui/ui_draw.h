#pragma once
// Draws a scene's UI into a Dear ImGui draw list (the renderer's UI pass calls this once per frame).
#include "platform/core/math.h"

struct ImDrawList;

namespace gw {

class Scene;

// Every shown canvas in sort order, widgets in hierarchy order. screenSize in pixels; the draw list's
// coordinates have their origin at the top-left, as ImGui's do.
void DrawUi(Scene& scene, ImDrawList* drawList, Vec2 screenSize);

}  // namespace gw
