#pragma once
// Draws a scene's UI into a Dear ImGui draw list (the renderer's UI pass calls this once per frame).
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

struct ImDrawList;

namespace gw {

class Scene;
class Behaviour;

// Effects that paint over a widget (a shine band) register a painter for their component type; it runs
// right after the widget's own graphics, with the widget's screen rect (origin bottom-left), the screen
// height (to flip into the draw list's top-left origin) and the widget's canvas-group alpha.
struct UiPaint {
    ImDrawList* drawList;
    Rect rect;
    float screenHeight;
    float alpha;
};
using UiPainter = void (*)(const Behaviour& effect, const UiPaint& paint);
void RegisterUiPainter(std::type_index effectType, UiPainter painter);

// Every shown canvas in sort order, widgets in hierarchy order. screenSize in pixels; the draw list's
// coordinates have their origin at the top-left, as ImGui's do.
void DrawUi(Scene& scene, ImDrawList* drawList, Vec2 screenSize);

// The text sizes in pixels (and boldness) that DrawUi may ask UiFonts for, so the renderer can bake them
// before the frame starts.
void UiFontRequests(Scene& scene, Vec2 screenSize, std::vector<std::pair<float, bool>>& out);

}  // namespace gw
