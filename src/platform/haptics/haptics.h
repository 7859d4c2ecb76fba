#pragma once
// Vibration. Game code asks for short rumbles; where the platform has a vibration device (on the desktop a
// game controller with rumble or another haptic device, through SDL) they play on it, else they are
// dropped. Headless runs have no device. What was played is kept in state(), so tests read it without
// hardware, and a test device that plays nothing stands in for a real one.
#include <string>
#include <vector>

namespace gw {

struct Rumble {
    std::string cue;     // what it is for ("collision", "bucket_full", ...)
    float strength = 1;  // 0..1
    int milliseconds = 0;
};

struct HapticsState {
    bool device = false;  // a vibration device is there
    std::string deviceName;
    std::vector<Rumble> played;  // every rumble sent to a device since the last Reset
};

struct Haptics {
    static bool available();
    // Plays a rumble of that strength (clamped to 0..1) and length (up to 2 s) where there is a device.
    static void Play(const std::string& cue, float strength, int milliseconds);
    static HapticsState state();
    // Tests: a device that records what it is asked and plays nothing (true), or none at all (false).
    static void UseTestDevice(bool present);
    // Drops the played list and the test device (tests).
    static void Reset();
};

}  // namespace gw
