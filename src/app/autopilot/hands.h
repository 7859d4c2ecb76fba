#pragma once
// The autopilot's fingers and keys. Everything it does reaches the game as player input: pointer presses,
// drags and releases on screen positions, and key presses, queued to the input system for the next frame.
#include <array>
#include <optional>
#include <string>

#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/input/key.h"

namespace gw {

class GameObject;

namespace autopilot {

// Fingers that hold something across frames; taps use a finger of their own.
enum class Finger {
    Throttle,
    Brake,
    Handbrake,
    SteerLeft,
    SteerRight,
    SteerStick,
    LeftStick,
    RightStick,
    Count
};

class Hands {
public:
    // Call once per frame, after the frame's game hooks: sends what changed since the last call.
    void EndFrame();

    // A press on the object's centre now, the release on the next frame. False while a tap is under way.
    bool Tap(const GameObject& object);
    bool tapping() const { return tapStage_ != 0; }
    void TapKey(Key key);

    // Holds a finger on the object (a pedal) while asked each frame; Lift releases it.
    void Hold(Finger f, const GameObject* object);
    // Pushes a stick: value (-1..1 per axis, up and right positive) scaled to half the stick's rect.
    void Stick(Finger f, const GameObject* stick, Vec2 value);
    void Lift(Finger f);
    void LiftAll();

private:
    struct Held {
        bool down = false;
        Vec2 at{};
        Link<GameObject> object;
    };
    void Push(int finger, int kind, Vec2 at);

    std::array<Held, static_cast<std::size_t>(Finger::Count)> held_{};
    int tapStage_ = 0;  // 1: pressed this frame, release on the next
    Vec2 tapAt_{};
    std::optional<Key> keyUp_;
};

}  // namespace autopilot
}  // namespace gw
