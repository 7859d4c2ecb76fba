#pragma once
// Rect placement shared by the UI tree walk and single-object queries (canvas units).
#include "platform/ui/rect_transform.h"

namespace gw {

class Canvas;

namespace ui_detail {

// The canvas this object belongs to: its own when it has no canvas above it, else the outermost one.
const Canvas* RootCanvasOf(const GameObject& object);
// A canvas that starts a UI tree (enabled, with no enabled canvas above it).
bool IsRootCanvas(const GameObject& object);
// The object's rect inside its parent's rect, ignoring layout groups.
Rect PlaceOwn(const Rect& parent, const GameObject& object);
// The object's rect inside its parent's rect, with the parent's layout group when it has one.
Rect PlaceChild(const Rect& parent, const GameObject& parentObject, const GameObject& object);
// In canvas units of the root canvas; false outside any canvas.
bool CanvasRectOf(const GameObject& object, Rect& out, const Canvas*& canvas);

}  // namespace ui_detail
}  // namespace gw
