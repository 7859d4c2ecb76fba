#pragma once
// Turns queued platform events into each frame's input state (rank 100, before every game hook). The
// window pushes SDL-derived events; tests and the input script push the same events.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/system.h"
#include "platform/input/input.h"
#include "platform/input/input_event.h"

namespace gw {

class InputScript;

class InputSystem : public EngineSystem {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The newest live input system; null when there is none.
    static InputSystem* Active();

    // Queued until the start of the next frame.
    void Push(const InputEvent& event);
    // Replays a timeline of scripted events (see input_script.h) against unscaled engine time.
    void SetScript(std::unique_ptr<InputScript> script);
    InputScript* script() const { return script_.get(); }

    void OnBeginFrame() override;
    void OnPause() override;

    // Read by the Input facade.
    struct State;
    const State& state() const { return *state_; }

private:
    void Apply(const InputEvent& e);
    void ReleaseEverything();
    void UpdateAxes(float dt);

    std::vector<InputEvent> queue_;
    std::unique_ptr<State> state_;
    std::unique_ptr<InputScript> script_;
    InputSystem* previous_ = nullptr;
};

}  // namespace gw
