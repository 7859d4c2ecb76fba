#pragma once
// A capture rig for store images and frame sequences on a desktop build. On a camera it flies the camera
// with W/A/S/D, the mouse and the wheel, pauses the game with P, takes a numbered screenshot on each
// release of F and records a sequence at VideoRecordingFPS between I and O. The image number lives in
// the player state store under "ImageName", so file names never repeat across runs.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"

namespace gw {

enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
REGISTER_ENUM(RotationAxes, MouseXAndY, MouseX, MouseY)

class ScreenShotScript : public Behaviour {
public:
    std::string ImagePrefix = "Image ";
    int imageName = 0;
    int resolutionX = 4;
    float CurrentTime = 0;
    bool TakingScreenShots = false;
    float VideoRecordingFPS = 12;
    bool StartRecording = false;
    bool inScreenShot = false;
    bool paused = false;
    bool AllowMovement = false;
    RotationAxes axes = RotationAxes::MouseXAndY;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumY = -60;
    float maximumY = 60;
    float rotationY = 0;
    float MoveSpeed = 20;
    float ZoomAmount = 0;
    float MaxZoom = 100000000;
    float ZoomSpeed = 10;
    bool LockCurser = false;

    void TakeScreenShot();
    void MoveCamera();

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDisable() override;
};

}  // namespace gw
