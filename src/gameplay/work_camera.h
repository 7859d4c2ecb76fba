#pragma once
// The close view of a machine at work. While one of its work-stick groups is on screen, the follow
// camera stands beside the machine's boom, across the line from the machine's turning base out to its
// tool (the bucket, or the hook and its load), on the side away from the cab (else where the work lies),
// and far enough back to
// hold the tool and what it works on in one frame (the pit while the bucket is empty, the dump while it
// is loaded; the load and the flatbed): seen from the side, the tool is never behind the cab or the boom.
// It follows the boom round as the machine swings, staying on the side it started on. CAM steps on to the follow camera's own views and, after its last one, back to this; a
// two-finger pinch off the HUD zooms it. Driving again puts the follow camera back as it was.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_camera.h"

namespace gw {

struct WorkFocus {
    Link<GameObject> controls;           // this machine's work sticks; shown: the work view is on
    Link<Transform> pivot;               // the turning base the boom swings about
    Link<Transform> tool;                // the bucket, or the hook
    Link<Transform> cab;                 // the camera keeps to the other side of the boom from it
    Array<Link<Transform>> targets;      // what the tool works on; hidden ones are left out of the frame
    Link<GameObject> loaded;             // shown while the tool carries its load (the bucket's earth)
    Array<Link<Transform>> loadedTargets;  // framed instead of targets while loaded
    float elevation = 0;                 // degrees above level for this machine; 0: the camera's own
};
REGISTER_RECORD(WorkFocus, controls, pivot, tool, cab, targets, loaded, loadedTargets, elevation)

class WorkCamera : public Behaviour {
public:
    Link<VehicleCamera> camera;  // the follow camera on this object when empty
    Array<WorkFocus> machines;
    float elevation = 28;      // degrees above level
    float margin = 2.0f;       // metres round the framed points
    float followSpeed = 4;     // per second
    float zoom = 1;
    float zoomMin = 0.55f;
    float zoomMax = 1.6f;

    // The work view is showing (work sticks on screen and not stepped away from with CAM).
    bool viewing() const { return viewing_; }
    const WorkFocus* focus() const;

    void OnStart() override;
    void OnFrame() override;

private:
    void Place(float dt, bool snap);
    void ReadPinch();
    int shownMachine_ = -1;       // the machine whose sticks are shown
    bool viewing_ = false;
    CameraMode homeMode_ = CameraMode::ThirdPerson;  // the follow camera's mode that this view stands in for
    CameraMode seenMode_ = CameraMode::ThirdPerson;
    float side_ = 0;              // which side of the boom: +1 or -1, 0 until chosen
    Vec3 placed_{}, lookAt_{};    // where the view stood and looked last frame
    bool snapNext_ = true;
    float pinchSpan_ = 0;
    bool hooked_ = false;
};

}  // namespace gw
