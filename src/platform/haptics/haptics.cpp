/*
 * Passes rumble requests from game code to one vibration device and keeps a list of them. In a run
 * with a window, HapticsSystem opens an SDL device and publishes a plain pointer to it in the
 * shared State, where the static Haptics calls look it up; a test device, when set, takes its
 * place. At the start of a frame the system searches again if the device counts have changed or
 * the open controller is gone.
 */
#include "platform/haptics/haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/system.h"

namespace gw {

namespace {

constexpr int kLongestRumbleMs = 2000;

// Where a rumble goes: the SDL device of a windowed run, or the tests' stand-in.
class Device {
public:
    virtual ~Device() = default;
    virtual std::string name() const = 0;
    virtual void Play(float strength, int milliseconds) = 0;
};

class TestDevice : public Device {
public:
    std::string name() const override { return "test device"; }
    void Play(float, int) override {}
};

struct State {
    Device* device = nullptr;  // the SDL device, owned by its system
    std::unique_ptr<TestDevice> testDevice;
    std::vector<Rumble> played;

    Device* current() const { return testDevice ? testDevice.get() : device; }
};

State& Shared() {
    static State state;
    return state;
}

// A game controller with rumble, else the first haptic device that can rumble.
class SdlDevice : public Device {
public:
    ~SdlDevice() override { Close(); }

    // Keeps the first device that can rumble. A handle that opens but does not qualify is closed
    // before the next index is tried, so a failed search leaves none open.
    bool Open() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasRumble(c)) {
                controller_ = c;
                name_ = SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "game controller";
                return true;
            }
            if (c) SDL_GameControllerClose(c);
        }
        for (int i = 0; i < SDL_NumHaptics(); ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            // SDL needs a successful rumble init before SDL_HapticRumblePlay can work on the
            // handle, so a device that fails it is passed over.
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                haptic_ = h;
                name_ = SDL_HapticName(i) ? SDL_HapticName(i) : "haptic device";
                return true;
            }
            if (h) SDL_HapticClose(h);
        }
        return false;
    }

    void Close() {
        if (controller_) SDL_GameControllerClose(controller_);
        if (haptic_) SDL_HapticClose(haptic_);
        controller_ = nullptr;
        haptic_ = nullptr;
    }

    // A controller that was unplugged is no device any more.
    bool attached() const {
        // A controller can be asked whether it is still plugged in. An open haptic device counts
        // as attached, and its removal is noticed through the device counts in OnBeginFrame.
        if (controller_) return SDL_GameControllerGetAttached(controller_) == SDL_TRUE;
        return haptic_ != nullptr;
    }

    std::string name() const override { return name_; }

    void Play(float strength, int milliseconds) override {
        const auto ms = static_cast<Uint32>(milliseconds);
        if (controller_) {
            // Maps 0..1 to SDL's 16-bit range: 0.5 gives 32767.5, rounded to 32768, and 1 gives
            // 65535. More than 1 would not fit, so Haptics::Play clamps first.
            const auto level = static_cast<Uint16>(std::lround(strength * 0xFFFF));
            if (SDL_GameControllerRumble(controller_, level, level, ms) != 0)
                log::Info("Vibration: {} did not rumble: {}", name_, SDL_GetError());
        } else if (haptic_ && SDL_HapticRumblePlay(haptic_, strength, ms) != 0) {
            log::Info("Vibration: {} did not rumble: {}", name_, SDL_GetError());
        }
    }

private:
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    std::string name_;
};

// Opens the vibration device of a windowed run, and looks again when devices come or go.
class HapticsSystem : public EngineSystem {
public:
    HapticsSystem() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
            log::Info("Vibration: no controller or haptic support: {}", SDL_GetError());
            return;
        }
        sdl_ = true;
        Look();
    }
    ~HapticsSystem() override { Close(); }

    void OnBeginFrame() override {
        if (!sdl_) return;
        const int joysticks = SDL_NumJoysticks(), haptics = SDL_NumHaptics();
        // Equal counts are not enough: one controller swapped for another between two frames
        // leaves them unchanged, and attached() catches that. With no device open, a changed count
        // starts the search.
        if (joysticks == joysticks_ && haptics == haptics_ && (!device_ || device_->attached())) return;
        Look();
    }
    void OnQuit() override { Close(); }

private:
    void Look() {
        joysticks_ = SDL_NumJoysticks();
        haptics_ = SDL_NumHaptics();
        const bool had = device_ != nullptr;
        Drop();
        auto d = std::make_unique<SdlDevice>();
        if (d->Open()) {
            device_ = std::move(d);
            Shared().device = device_.get();
            log::Info("Vibration: {}", device_->name());
        } else if (had) {
            log::Info("Vibration: the device is gone");
        } else if (!looked_) {
            log::Info("Vibration: no controller with rumble or haptic device");
        }
        looked_ = true;
    }
    void Drop() {
        // The shared pointer does not own the device, so it is cleared before the device is
        // destroyed.
        if (Shared().device == device_.get()) Shared().device = nullptr;
        device_.reset();
    }
    void Close() {
        // Handles have to be closed while the SDL subsystems still run, hence Drop first. OnQuit
        // and the destructor both come here, and sdl_ limits the release to once per successful
        // init.
        Drop();
        if (sdl_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
        sdl_ = false;
    }

    bool sdl_ = false;
    bool looked_ = false;
    int joysticks_ = 0, haptics_ = 0;
    std::unique_ptr<SdlDevice> device_;
};

}  // namespace

// Headless runs (tests, the built-in player, screenshots) have no vibration device.
REGISTER_SYSTEM(HapticsSystem, 925, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    if (config.headless) return nullptr;
    return std::make_unique<HapticsSystem>();
});

bool Haptics::available() {
    return Shared().current() != nullptr;
}

void Haptics::Play(const std::string& cue, float strength, int milliseconds) {
    Device* d = Shared().current();
    if (!d) return;
    // std::clamp passes NaN through, so a non-finite strength becomes 0 first and is dropped
    // below. A strength of 1.5 for 5000 ms plays as 1 for 2000 ms.
    strength = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    milliseconds = std::clamp(milliseconds, 0, kLongestRumbleMs);
    if (strength <= 0 || milliseconds <= 0) return;
    d->Play(strength, milliseconds);
    Shared().played.push_back({cue, strength, milliseconds});
}

HapticsState Haptics::state() {
    HapticsState s;
    if (Device* d = Shared().current()) {
        s.device = true;
        s.deviceName = d->name();
    }
    s.played = Shared().played;
    return s;
}

void Haptics::UseTestDevice(bool present) {
    // With false, current() falls back to the SDL device pointer, which is null in a headless run.
    Shared().testDevice = present ? std::make_unique<TestDevice>() : nullptr;
}

void Haptics::Reset() {
    Shared().testDevice.reset();
    Shared().played.clear();
}

}  // namespace gw
