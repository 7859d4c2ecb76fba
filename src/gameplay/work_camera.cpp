#include "gameplay/work_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/event_system.h"

namespace gw {

const WorkFocus* WorkCamera::focus() const {
    if (shownMachine_ < 0 || shownMachine_ >= machines.count()) return nullptr;
    return &machines[shownMachine_];
}

void WorkCamera::OnStart() {
    if (!camera) camera = gameObject().GetComponent<VehicleCamera>();
    VehicleCamera* cam = camera.get();
    if (!cam || hooked_) return;
    hooked_ = true;
    // After the follow camera has placed itself this frame, the work view (when on) places it again.
    Link<WorkCamera> self(this);
    cam->onModeFrame.push_back([self](CameraMode) {
        if (WorkCamera* w = self.get(); w && w->isActiveAndEnabled() && w->viewing_) {
            w->Place(Time::unscaledDeltaTime(), w->snapNext_);
            w->snapNext_ = false;
        }
    });
}

void WorkCamera::OnFrame() {
    VehicleCamera* cam = camera.get();
    if (!cam) return;
    int shown = -1;
    for (int i = 0; i < machines.count(); ++i)
        if (machines[i].controls && machines[i].controls->shownInHierarchy() && machines[i].tool) {
            shown = i;
            break;
        }
    if (shown != shownMachine_) {
        shownMachine_ = shown;
        viewing_ = shown >= 0;
        side_ = 0;
        snapNext_ = true;
        if (viewing_) {
            // The orbit view is a finger-driven camera of its own: the work view stands in for the
            // behind-the-vehicle one instead.
            if (cam->mode == CameraMode::Orbit) cam->SetMode(CameraMode::ThirdPerson);
            homeMode_ = cam->mode;
        }
        seenMode_ = cam->mode;
        return;
    }
    if (shown < 0) return;
    if (cam->mode != seenMode_) {
        // CAM: from the work view on to the follow camera's next view; round to its first one and the work
        // view is back in that place.
        seenMode_ = cam->mode;
        viewing_ = !viewing_ && cam->mode == homeMode_;
        snapNext_ = true;
    }
    if (viewing_) ReadPinch();
}

void WorkCamera::ReadPinch() {
    zoom = ZoomByWheelAndPinch(zoom, pinchSpan_, zoomMin, zoomMax);
}

void WorkCamera::Place(float dt, bool snap) {
    const WorkFocus* f = focus();
    if (!f || !f->tool) return;
    const Vec3 tool = f->tool->position();
    Vec3 lo = tool, hi = tool, work{};
    int framed = 0;
    const bool loaded = f->loaded && f->loaded->shownInHierarchy();
    for (const Link<Transform>& t : loaded ? f->loadedTargets : f->targets) {
        if (!t || !t->gameObject().shownInHierarchy()) continue;
        const Vec3 p = t->position();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        work = work + p;
        ++framed;
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    const float radius = Distance(hi, centre) + std::max(margin, 0.1f);
    // Across the line from the turning base to the tool: the boom and the cab lie along it, never
    // between the camera and the tool.
    Vec3 boom = f->pivot ? tool - f->pivot->position() : f->tool->forward();
    boom.y = 0;
    if (boom.sqrLength() < 1e-4f) boom = f->pivot ? f->pivot->forward() : Vec3::Forward();
    boom.y = 0;
    boom = boom.sqrLength() > 1e-6f ? boom.normalized() : Vec3::Forward();
    const Vec3 across = Cross(Vec3::Up(), boom).normalized();
    Transform& cam = transform();
    if (side_ == 0) {
        snap = true;
        // Away from the cab, which would stand in front of the boom; else on the side where the work lies,
        // so the machine's body is not in front of it; else the side the camera already is on.
        const Vec3 base = f->pivot ? f->pivot->position() : tool;
        const float cab = f->cab ? Dot(f->cab->position() - base, across) : 0.0f;
        const float lean =
            framed > 0 ? Dot(work * (1.0f / static_cast<float>(framed)) - base, across) : 0.0f;
        if (std::fabs(cab) > 0.1f)
            side_ = cab > 0 ? -1.0f : 1.0f;
        else if (std::fabs(lean) > 0.5f)
            side_ = lean > 0 ? 1.0f : -1.0f;
        else
            side_ = Dot(cam.position() - centre, across) >= 0 ? 1.0f : -1.0f;
    }
    // Far enough back for the frame to fit the narrower of the two view angles (a phone held upright).
    float vertical = 60;
    if (const Camera* c = gameObject().GetComponent<Camera>()) vertical = std::clamp(c->fieldOfView, 10.0f, 120.0f);
    const float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height())
                                              : 16.0f / 9.0f;
    const float halfV = vertical * 0.5f * kDeg2Rad;
    const float half = std::min(halfV, std::atan(std::tan(halfV) * aspect));
    const float distance = radius / std::sin(half) * zoom;
    const float e = std::clamp(f->elevation > 0 ? f->elevation : elevation, 5.0f, 85.0f) * kDeg2Rad;
    const Vec3 want = centre + (across * (side_ * std::cos(e)) + Vec3::Up() * std::sin(e)) * distance;
    const float blend = snap ? 1.0f : 1.0f - std::exp(-std::max(followSpeed, 0.1f) * std::max(dt, 0.0f));
    // From where this view last stood: the follow camera has moved the camera this frame already.
    placed_ = snap ? want : Lerp(placed_, want, blend);
    lookAt_ = snap ? centre : Lerp(lookAt_, centre, blend);
    cam.SetPosition(placed_);
    cam.LookAt(lookAt_);
}

REGISTER_COMPONENT(WorkCamera, camera, machines, elevation, margin, followSpeed, zoom, zoomMin, zoomMax);

}  // namespace gw
