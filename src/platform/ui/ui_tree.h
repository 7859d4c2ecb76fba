#pragma once
// Every shown UI object of a scene in draw order (canvases by sortOrder, then hierarchy order), with its
// screen rect, the alpha and interaction settings it inherits and its clip rect. Drawing and the event
// system's ray cast both read this; it needs no renderer.
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace gw {

class Scene;
class Canvas;

struct UiNode {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Rect rect;            // screen pixels, origin bottom-left
    Rect clip;            // masks above it; the whole screen when none
    float alpha = 1;      // canvas groups multiplied
    float scale = 1;      // screen pixels per canvas unit
    bool blocksRaycasts = true;
    bool interactable = true;
    int sortOrder = 0;
};

std::vector<UiNode> BuildUiTree(Scene& scene, Vec2 screenSize);

// The same tree, kept between calls and rebuilt only when the scene's hierarchy, a rect, a local
// placement, a canvas group, a layout group or a canvas setting changed (or the screen size). The
// reference stays valid until the next call.
const std::vector<UiNode>& CurrentUiTree(Scene& scene, Vec2 screenSize);

}  // namespace gw
