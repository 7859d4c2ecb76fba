/*
 * Changes the camera only when the wanted view differs from the applied one. The driving values
 * are saved at the moment of the change, so whatever the camera had then comes back afterwards.
 */
#include "gameplay/work_view.h"

#include <algorithm>

#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_camera.h"

namespace gw {

void WorkView::OnFrame() {
    VehicleCamera* cam = camera.get();
    if (!cam) return;
    bool want = std::any_of(workControls.begin(), workControls.end(),
                            [](const Link<GameObject>& o) { return o && o->shownInHierarchy(); });
    // Without this test, a second frame in the work view would save the work values as the driving
    // ones.
    if (want == applied_) return;
    if (want) {
        drivingDistance_ = cam->distance, drivingHeight_ = cam->height, drivingLookHeight_ = cam->lookHeight;
        cam->distance = distance, cam->height = height, cam->lookHeight = lookHeight;
    } else {
        cam->distance = drivingDistance_, cam->height = drivingHeight_, cam->lookHeight = drivingLookHeight_;
    }
    applied_ = want;
}

REGISTER_COMPONENT(WorkView, camera, workControls, distance, height, lookHeight);

}  // namespace gw
