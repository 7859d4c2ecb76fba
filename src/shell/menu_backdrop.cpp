/*
 * Turns the object it sits on about the vertical axis each frame and re-aims the camera below it.
 * The window's aspect ratio goes through FieldOfViewFor to set the view, then through PitchFor,
 * which uses that same view to work out the tilt. Both are recomputed every frame, so a resized
 * window is followed at once.
 */
#include "shell/menu_backdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

namespace gw {

// The larger of the two views wins. With the defaults, aspect 0.5 needs about 98 degrees to show
// 60 across, while 16:9 needs only 36 and so keeps 40. A zero or non-finite aspect falls back to
// the plain vertical view.
float MenuBackdrop::FieldOfViewFor(float aspect) const {
    const float wide = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 40.0f, 5.0f, 150.0f);
    if (!(aspect > 0) || !std::isfinite(aspect)) return wide;
    const float across =
        std::clamp(std::isfinite(minHorizontalFieldOfView) ? minHorizontalFieldOfView : 0.0f, 0.0f, 150.0f);
    // tan(v/2) = tan(h/2) / aspect
    const float needed = 2.0f * std::atan(std::tan(across * 0.5f * kDeg2Rad) / aspect) / kDeg2Rad;
    return std::clamp(std::max(wide, needed), 5.0f, 150.0f);
}

float MenuBackdrop::PitchFor(float aspect, Vec3 cameraLocal) const {
    const float across = std::sqrt(cameraLocal.x * cameraLocal.x + cameraLocal.z * cameraLocal.z);
    const float down = std::atan2(cameraLocal.y, std::max(across, 0.01f)) / kDeg2Rad;
    const float centre = aspect >= 1 ? wideScreenCentre : tallScreenCentre;
    if (!(aspect > 0) || !std::isfinite(centre)) return down;
    // A point at height f of the screen (0 bottom, 1 top) lies atan((2f - 1) tan(v/2)) above the view's axis.
    const float f = std::clamp(centre, 0.0f, 1.0f);
    // With a centre of 0.25 at aspect 0.5, half the view is about 49 degrees and the arctangent
    // gives -30, so the camera tilts 30 degrees less than straight at the centre, which then sits
    // low on the screen.
    const float half = FieldOfViewFor(aspect) * 0.5f * kDeg2Rad;
    return down + std::atan((2 * f - 1) * std::tan(half)) / kDeg2Rad;
}

void MenuBackdrop::OnFrame() {
    if (std::isfinite(degreesPerSecond)) {
        Vec3 e = transform().localEulerAngles();
        // Kept within one turn so a menu left open for hours loses no precision.
        e.y = std::fmod(e.y + degreesPerSecond * Time::deltaTime(), 360.0f);
        transform().SetLocalEulerAngles(e);
    }
    Camera* camera = gameObject().GetComponentInChildren<Camera>();
    // A camera on the rig object itself is left alone, since writing its tilt would wipe out the
    // turn set above.
    if (!camera || Screen::height() <= 0 || &camera->transform() == &transform()) return;
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    camera->fieldOfView = FieldOfViewFor(aspect);
    Transform& t = camera->transform();
    t.SetLocalEulerAngles({PitchFor(aspect, t.localPosition()), 0, 0});
}

REGISTER_COMPONENT(MenuBackdrop, degreesPerSecond, fieldOfView, minHorizontalFieldOfView, wideScreenCentre,
                   tallScreenCentre);

}  // namespace gw
