#pragma once
// What the autopilot looks at: objects by path, what is shown, button centres, texts. Reading only; the
// autopilot changes nothing in the scene itself.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace gw {

class GameObject;
class Scene;

namespace autopilot {

// The shown object at a path: of UI objects the newest shown copy (a dialog made from a template of the
// same path), else a world object shown in the hierarchy; null when none is shown.
GameObject* Shown(std::string_view path);
bool IsShown(std::string_view path);
// Every shown object in the scene whose name is one of names and that carries a push button.
std::vector<GameObject*> ShownButtonsNamed(std::initializer_list<std::string_view> names);
// A shown, interactable button at or under the object, front-most at its centre; null if none.
GameObject* PressableButtonUnder(GameObject& root);
bool IsPressable(const GameObject& button);
// Screen centre in pixels, origin bottom-left (the space of pointer input).
Vec2 ScreenCenter(const GameObject& object);
// Half the object's screen size in pixels.
Vec2 ScreenHalfSize(const GameObject& object);
// The text of a Text at or under the object, empty if none.
std::string TextOf(const GameObject& object);
// Whether the front-most UI element at the object's centre is the object or one of its children.
bool OnTopAtCenter(const GameObject& object);
// The path of the front-most UI element at a screen point, for the trace.
std::string FrontAt(Vec2 screenPoint);

}  // namespace autopilot
}  // namespace gw
