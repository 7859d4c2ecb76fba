#pragma once
// Templates from assets/prefabs/<name>.json, copied into the running scene.
#include <string>

#include "platform/core/game_object.h"

namespace gw {

class Prefabs {
public:
    // A copy of the prefab under parent (a root of the current scene when null), placed as the template is.
    // Null, with the error logged, when the prefab is missing or refused.
    static GameObject* Instantiate(const std::string& name, Transform* parent = nullptr);
    // Forgets the templates read so far (tests that change the assets folder).
    static void ClearCache();
};

}  // namespace gw
