#pragma once
// Engine-wide services (input, physics, rendering, the player store, web requests) plug into the frame
// through this interface. Systems run in the order they were added.
namespace gw {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Start of every frame, before any game hook (input polling, web request polling).
    virtual void OnBeginFrame() {}
    // One fixed physics step of dt scaled seconds, after every behaviour's OnPhysicsStep.
    virtual void OnPhysicsStep(double /*dt*/) {}
    // After the frame's game hooks and end-of-frame destruction.
    virtual void OnRender() {}
    // A scene became active (after its objects were created and shown).
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    // The window lost focus or was minimised, or a full-screen overlay paused the game.
    virtual void OnPause() {}
    virtual void OnResume() {}
    // The engine is shutting down.
    virtual void OnQuit() {}
};

}  // namespace gw
