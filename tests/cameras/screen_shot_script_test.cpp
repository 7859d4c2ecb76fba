/*
 * Drives ScreenShotScript with key, pointer and wheel events in a small test world and checks the
 * captures it queues, the numbering it stores, the recording freeze, the flight controls and the
 * cursor lock. Rig joins world, input and script: a test pushes an event, and the next step lets
 * the script react to it. The pending captures and the shared PlayerState are static and outlive a
 * rig, so Rig and the fixture clear them around each test.
 */
#include "cameras/screen_shot_script.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/run_config.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "platform/render/screen_capture.h"
#include "platform/storage/player_state.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw {
namespace {

std::vector<std::string> Names(const std::vector<CaptureRequest>& list) {
    std::vector<std::string> out;
    for (auto& c : list) out.push_back(c.file.filename().string());
    return out;
}

// A world with input; 0.04 s frames run exactly two physics steps each.
struct Rig {
    explicit Rig(double frame = 0.04) : world(frame) {
        world.engine().AddSystem(&input);
        script = &world.Add<ScreenShotScript>("Camera");
        world.Step();
        ScreenCapture::TakePending();
    }
    ~Rig() {
        // Members are destroyed in reverse order, input before world, so the engine has to let go
        // of input while both still exist.
        world.engine().RemoveSystem(&input);
        ScreenCapture::TakePending();
    }
    // Pressed in one frame, released in the next (the release is what counts).
    void Tap(Key k) {
        input.Push(InputEvent::KeyDown(k));
        world.Step();
        input.Push(InputEvent::KeyUp(k));
        world.Step();
    }
    test::TestWorld world;
    InputSystem input;
    ScreenShotScript* script = nullptr;
};

class ScreenShotScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no stored count the numbering starts at Image 1, which the first test relies on.
        PlayerState::SetShared(nullptr);
        ScreenCapture::TakePending();
    }
    void TearDown() override { PlayerState::SetShared(nullptr); }
};

TEST_F(ScreenShotScriptTest, OneReleaseOfFCapturesInTheFrameAndInEachPhysicsStep) {
    Rig rig;
    rig.Tap(Key::F);
    auto shots = ScreenCapture::TakePending();
    // Two physics steps, then the frame update.
    EXPECT_EQ(Names(shots), (std::vector<std::string>{"Image 1.png", "Image 2.png", "Image 3.png"}));
    EXPECT_EQ(shots.at(0).superSize, 4);
    // The stored number is the last one used, not the next one free.
    EXPECT_EQ(PlayerState::GetInt("ImageName"), 3);
    EXPECT_EQ(rig.world.log().Count("Taking Screen Shot"), 3);
    EXPECT_EQ(rig.world.log().Count("Done Screen Shot Capture"), 3);
    EXPECT_EQ(rig.world.log().Count("Out of Screen Shot"), 1);
    EXPECT_FALSE(rig.script->inScreenShot);
}

TEST_F(ScreenShotScriptTest, NumberingContinuesAfterARestart) {
    test::TempFolder folder;  // one per run: parallel runs must not share a store file
    const std::filesystem::path dir = folder.path();
    PlayerState::SetShared(PlayerState::Open(dir / PlayerState::kFileName));
    {
        Rig rig(1.0 / 60.0);
        // Each direct call takes one number, 1 to 7; the queued captures are dropped when the rig
        // ends.
        for (int i = 0; i < 7; ++i) rig.script->TakeScreenShot();
        EXPECT_EQ(rig.script->imageName, 7);
    }
    PlayerState::SetShared(nullptr);  // the old store is flushed and closed, as at quit
    PlayerState::SetShared(PlayerState::Open(dir / PlayerState::kFileName));
    {
        Rig rig(1.0 / 60.0);
        // This rig has captured nothing yet, so the 7 can only come from the reopened store.
        EXPECT_EQ(rig.script->imageName, 7);
        rig.script->TakeScreenShot();
        EXPECT_EQ(Names(ScreenCapture::TakePending()), std::vector<std::string>{"Image 8.png"});
    }
    PlayerState::SetShared(nullptr);
}

TEST_F(ScreenShotScriptTest, RecordingFreezesTheGameAtEachCaptureUntilResumed) {
    Rig rig;
    rig.Tap(Key::I);
    ASSERT_TRUE(rig.script->StartRecording);
    ASSERT_TRUE(rig.world.StepUntil([] { return !ScreenCapture::pending().empty(); }, 20));
    // A capture stops the clock: the scale is 0, and CurrentTime is back at 0 although the log has
    // shown it at 0.04, the length of one frame.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(rig.script->CurrentTime, 0);
    EXPECT_TRUE(rig.world.log().ContainsPart("Current time0.04"));
    ScreenCapture::TakePending();
    rig.world.Step(10);  // frozen: no steps, no frame time, no captures
    EXPECT_TRUE(ScreenCapture::pending().empty());

    rig.Tap(Key::P);  // the pause flag was clear: this only sets it
    EXPECT_TRUE(rig.world.log().Contains("Pause"));
    EXPECT_EQ(Time::timeScale(), 0);
    // The second release finds the flag set, clears it and lets time run, so another capture can
    // come within the 20 frames below.
    rig.Tap(Key::P);
    EXPECT_TRUE(rig.world.log().Contains("Resume"));
    ASSERT_TRUE(rig.world.StepUntil([] { return !ScreenCapture::pending().empty(); }, 20));
    ScreenCapture::TakePending();

    // That capture froze the game again, so the same two taps are needed to resume before O ends
    // the recording.
    rig.Tap(Key::P);
    rig.Tap(Key::P);
    rig.Tap(Key::O);
    rig.world.Step(3);
    EXPECT_FALSE(rig.script->TakingScreenShots);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(ScreenShotScriptTest, FlyingTurningAndZooming) {
    Rig rig(0.01);
    ScreenShotScript& s = *rig.script;
    s.AllowMovement = true;
    Transform& t = s.transform();

    rig.input.Push(InputEvent::KeyDown(Key::W));
    rig.world.Step();
    // One frame of 0.01 s at speed 20 moves 0.2 along z.
    EXPECT_NEAR(t.position().z, 20 * 0.01f, 1e-4f);
    rig.input.Push(InputEvent::KeyUp(Key::W));
    rig.world.Step();

    // A long upward drag pitches to the limit; the yaw keeps going round.
    rig.input.Push(InputEvent::PointerMove(kMousePointer, {0, 0}));
    // This first move only gives the pointer a starting place, so that the next one counts as 100
    // across and 1000 up.
    rig.world.Step();
    rig.input.Push(InputEvent::PointerMove(kMousePointer, {100, 1000}));
    rig.world.Step();
    EXPECT_EQ(s.rotationY, 60);
    // Pitching up by 60 is -60 about x, which reads back within a turn as 300.
    EXPECT_NEAR(t.localEulerAngles().x, 300, 1e-3f);
    EXPECT_NEAR(t.localEulerAngles().y, 150, 1e-3f);  // 10 × 15
    rig.input.Push(InputEvent::PointerMove(kMousePointer, {200, -3000}));
    rig.world.Step();
    EXPECT_EQ(s.rotationY, -60);
    EXPECT_NEAR(t.localEulerAngles().y, 300, 1e-3f);
    rig.input.Push(InputEvent::PointerMove(kMousePointer, {300, -3000}));
    rig.world.Step();
    EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-3f);  // 450, read back within a turn

    // One notch is 0.1 of scroll: with ZoomSpeed 10 one unit along the view.
    t.SetLocalEulerAngles({0, 0, 0});
    // The pitch is held in rotationY as well as in the transform, so both are zeroed; the view
    // then points along +z and the whole zoom shows in z.
    s.rotationY = 0;
    Vec3 before = t.position();
    rig.input.Push(InputEvent::Wheel(1));
    rig.world.Step();
    EXPECT_NEAR(Distance(t.position(), before), 1.0f, 1e-4f);
    EXPECT_NEAR(t.position().z - before.z, 1.0f, 1e-4f);
    EXPECT_NEAR(s.ZoomAmount, 0.1f, 1e-6f);
    EXPECT_TRUE(rig.world.log().Contains("Zoom Value 0.1"));
    EXPECT_TRUE(rig.world.log().Contains("Zoom Value 0"));
}

TEST_F(ScreenShotScriptTest, CursorLockFollowsTheFieldWhileTheRigRuns) {
    Rig rig;
    rig.script->LockCurser = true;
    rig.world.Step();
    EXPECT_TRUE(Screen::cursorLocked());
    rig.script->gameObject().Hide();
    // No step runs after the hide, so the lock has to be released by the hide itself.
    EXPECT_FALSE(Screen::cursorLocked());
}

}  // namespace
}  // namespace gw
