/*
 * Flies a camera, pauses the game and saves numbered images, all from polled keys. OnPhysicsStep
 * turns the recording keys into StartRecording and copies it to TakingScreenShots; OnFrame reads
 * that flag to time the sequence and queue each capture through Invoke. Single shots and sequence
 * frames both end in TakeScreenShot, so they share one stored counter. The time scale is shared as
 * well: pausing, recording and the physics step outside recording all set it.
 */
#include "cameras/screen_shot_script.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/render/screen_capture.h"
#include "platform/storage/player_state.h"

namespace gw {

REGISTER_COMPONENT(ScreenShotScript, ImagePrefix, imageName, resolutionX, CurrentTime, TakingScreenShots,
                   VideoRecordingFPS, StartRecording, inScreenShot, paused, AllowMovement, axes, sensitivityX,
                   sensitivityY, minimumY, maximumY, rotationY, MoveSpeed, ZoomAmount, MaxZoom, ZoomSpeed,
                   LockCurser);
REGISTER_METHODS(ScreenShotScript, TakeScreenShot, MoveCamera);

namespace {
// std::clamp is undefined for crossed limits, which designer data may have.
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// The stored value is the last number used, so the next capture takes the one after it; an
// imageName set in the scene is overwritten.
void ScreenShotScript::OnStart() { imageName = PlayerState::GetInt("ImageName"); }

void ScreenShotScript::TakeScreenShot() {
    inScreenShot = true;
    log::Info("Taking Screen Shot");
    // The number is advanced and stored before the capture, so a capture that fails skips a number
    // rather than reusing it. A stored 7 gives "Image 8.png" with the default prefix and leaves 8
    // in the store.
    imageName += 1;
    PlayerState::SetInt("ImageName", imageName);
    log::Info("Capturing Screen Shot");
    ScreenCapture::CaptureScreenshot(ImagePrefix + std::to_string(imageName) + ".png", resolutionX);
    log::Info("Done Screen Shot Capture");
}

void ScreenShotScript::OnPhysicsStep() {
    // Applied again on each step, so a change to LockCurser at run time takes effect at the next
    // one.
    Screen::SetCursorLocked(LockCurser);
    if (Input::GetKeyUp(Key::F)) TakeScreenShot();
    if (Input::GetKeyUp(Key::I)) StartRecording = true;
    if (Input::GetKeyUp(Key::O)) {
        StartRecording = false;
        // Drops a capture that OnFrame has queued but that has not run yet, so none arrives after
        // recording stops.
        CancelInvoke(&ScreenShotScript::TakeScreenShot);
    }
    if (StartRecording) {
        TakingScreenShots = true;
    } else {
        TakingScreenShots = false;
        Time::SetTimeScale(1);
    }
}

void ScreenShotScript::OnFrame() {
    if (AllowMovement) MoveCamera();
    if (Input::GetKeyUp(Key::F)) TakeScreenShot();
    if (Input::GetKeyUp(Key::P)) {
        if (paused) {
            paused = false;
            Time::SetTimeScale(1);
            log::Info("Resume");
        } else {
            log::Info("Pause");
            paused = true;
            Time::SetTimeScale(0);
        }
    }
    if (TakingScreenShots) {
        CurrentTime += Time::deltaTime();
        log::Info("Current time{}", CurrentTime);
        // At 12 images a second the interval is about 0.083 s. Frames of 0.02 s add up to 0.08,
        // which is not enough, so the fifth one triggers at 0.10. The excess is discarded by the
        // reset to 0, which rounds the spacing up to whole frames.
        if (static_cast<double>(CurrentTime) > 1.0 / static_cast<double>(VideoRecordingFPS)) {
            CurrentTime = 0;
            Time::SetTimeScale(0);
            Invoke(&ScreenShotScript::TakeScreenShot, 0);
        }
    }
    if (inScreenShot) {
        log::Info("Out of Screen Shot");
        inScreenShot = false;
    }
}

void ScreenShotScript::MoveCamera() {
    Transform& t = transform();
    // Each held key adds its own step along the camera's local axes: 0.4 units at speed 20 and a
    // 0.02 s frame. Opposite keys cancel out, and W with D moves about 1.41 times as far.
    const float step = MoveSpeed * Time::deltaTime();
    if (Input::GetKey(Key::W)) t.SetPosition(t.position() + t.TransformDirection(Vec3::Forward() * step));
    if (Input::GetKey(Key::S)) t.SetPosition(t.position() + t.TransformDirection(-Vec3::Forward() * step));
    if (Input::GetKey(Key::A)) t.SetPosition(t.position() + t.TransformDirection(-Vec3::Right() * step));
    if (Input::GetKey(Key::D)) t.SetPosition(t.position() + t.TransformDirection(Vec3::Right() * step));

    switch (axes) {
        case RotationAxes::MouseX:
            t.Rotate({0, Input::GetAxis("Mouse X") * sensitivityX, 0});
            break;
        case RotationAxes::MouseXAndY: {
            float yaw = t.localEulerAngles().y + Input::GetAxis("Mouse X") * sensitivityX;
            // Pitch is accumulated in its own field because an angle read back as 350 could not be
            // clamped to -60..60. It is negated when applied, since a negative x angle tilts the
            // camera up.
            rotationY = Clamp(rotationY + Input::GetAxis("Mouse Y") * sensitivityY, minimumY, maximumY);
            t.SetLocalEulerAngles({-rotationY, yaw, 0});
            break;
        }
        case RotationAxes::MouseY:
            rotationY = Clamp(rotationY + Input::GetAxis("Mouse Y") * sensitivityY, minimumY, maximumY);
            t.SetLocalEulerAngles({-rotationY, t.localEulerAngles().y, 0});
            break;
    }

    const float scroll = Input::GetAxis("Mouse ScrollWheel");
    log::Info("Zoom Value {}", scroll);
    if (scroll != 0) {
        ZoomAmount = Clamp(ZoomAmount + scroll, -MaxZoom, MaxZoom);
        // Movement is limited by the room left after this scroll. With MaxZoom 1 and ZoomAmount
        // 0.5, a scroll of 0.1 leaves 0.4, so the camera moves 0.1 * 10 = 1 unit; at the limit the
        // room is 0 and it stays put.
        const float distance = std::min(std::abs(scroll), MaxZoom - std::abs(ZoomAmount)) * ZoomSpeed;
        t.SetPosition(t.position() + t.forward() * (scroll > 0 ? distance : -distance));
    }
}

// The lock is for while the tool runs; a rig that goes away must not leave the player without a cursor.
void ScreenShotScript::OnDisable() {
    if (LockCurser) Screen::SetCursorLocked(false);
}

}  // namespace gw
