#pragma once
// Tells the player, on top of the current scene, that progress cannot be saved (a full or read-only data
// folder), for as long as that lasts: in every scene the player comes to, gone once a save works again, and
// back when a new fault starts. The game goes on; the store keeps the progress in memory and keeps trying.
#include "platform/core/link.h"
#include "platform/core/system.h"

namespace gw {

class GameObject;

class SaveProblemNotice : public EngineSystem {
public:
    static constexpr const char* kObjectName = "SaveProblemNotice";
    static constexpr const char* kText = "Progress cannot be saved right now. You can keep playing.";
    static constexpr float kWidth = 580;  // canvas units: inside a portrait phone's width

    void OnBeginFrame() override;
    // The notice is on screen in the current scene.
    bool shown() const { return notice_.get() != nullptr; }

private:
    Link<GameObject> notice_;  // lost with its scene; made again in the next one while the fault lasts
};

}  // namespace gw
