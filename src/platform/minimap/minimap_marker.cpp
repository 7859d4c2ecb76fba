/*
 * Keeps the shared list of enabled markers that the panel walks, and ties each marker's drawn
 * instance to it: shown on enable, hidden on disable, destroyed with it.
 */
#include "platform/minimap/minimap_marker.h"

#include <algorithm>

#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"

namespace gw {

namespace {
std::vector<MinimapMarker*>& Live() {
    static std::vector<MinimapMarker*> markers;
    return markers;
}
void Forget(MinimapMarker* m) {
    Live().erase(std::remove(Live().begin(), Live().end(), m), Live().end());
}
}  // namespace

const std::vector<MinimapMarker*>& MinimapMarker::All() {
    return Live();
}

// Clearing the cached rect and drawing records makes the panel place the new instance afresh.
void MinimapMarker::SetInstance(GameObject* instance) {
    instance_ = instance;
    rect_ = nullptr;
    farBy_ = 0;
    drawnBy_ = nullptr;
}

void MinimapMarker::OnEnable() {
    // The search keeps a marker from being listed, and so drawn, twice.
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
    if (removed()) hadInstance_ = false;  // enabled again after its instance went: draw a new one
    if (GameObject* g = instance_.get()) g->Show();
}

void MinimapMarker::OnDisable() {
    Forget(this);
    if (GameObject* g = instance_.get()) g->Hide();
}

void MinimapMarker::OnDestroy() {
    Forget(this);
    if (GameObject* g = instance_.get(); g && !g->destroyed()) g->scene().Destroy(g);
}

// Leaves no dangling pointer in the list, even if neither hook ran.
MinimapMarker::~MinimapMarker() {
    Forget(this);
}

REGISTER_COMPONENT(MinimapMarker, icon, color, size, follow, onRim);

}  // namespace gw
