#pragma once
// Tells the player once per run, on top of the current scene, that progress cannot be saved (a full or
// read-only data folder). The game goes on; the store keeps the progress in memory and keeps trying.
#include "platform/core/behaviour.h"
#include "platform/core/system.h"

namespace gw {

class SaveProblemNotice : public EngineSystem {
public:
    static constexpr const char* kObjectName = "SaveProblemNotice";
    static constexpr const char* kText =
        "Progress cannot be saved right now: the game's data folder cannot be written. You can keep playing.";
    static constexpr double kSeconds = 8.0;

    void OnBeginFrame() override;
    bool shown() const { return shown_; }

private:
    bool shown_ = false;
};

// Removes the notice after a few unscaled seconds (pause screens slow scaled time to a crawl).
class SaveProblemNoticeTimer : public Behaviour {
public:
    double left = SaveProblemNotice::kSeconds;
    void OnFrame() override;
};

}  // namespace gw
