#pragma once
// Makes the player state store durable: writes the changed keys behind at every scene load, when the game
// pauses (focus lost, minimised, overlay), at quit, and no later than one second after a change.
#include <chrono>
#include <functional>
#include <string>

#include "platform/core/system.h"

namespace gw {

class PlayerState;

class PlayerStateSystem : public EngineSystem {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using TimeSource = std::function<TimePoint()>;
    static constexpr std::chrono::milliseconds kWriteBehind{1000};
    // A failing write is retried after one second, then twice as long each time up to this.
    static constexpr std::chrono::milliseconds kMaxRetry{30000};
    // Written in the background, changes leave this much before their second is up, for the write itself.
    static constexpr std::chrono::milliseconds kWriteMargin{100};

    // In the background (the running game) the disk is written by the store's writer thread and no frame
    // waits for it, but a quit still returns only once everything is written. On this thread every write
    // is finished before the hook returns (tests that step their own clock).
    enum class Writes { InBackground, OnThisThread };

    // Serves the process-wide store (whichever is installed when a frame begins) unless given one.
    explicit PlayerStateSystem(TimeSource now = &std::chrono::steady_clock::now,
                               Writes writes = Writes::InBackground);
    explicit PlayerStateSystem(PlayerState& store, TimeSource now = &std::chrono::steady_clock::now,
                               Writes writes = Writes::OnThisThread);

    void OnBeginFrame() override;
    void OnSceneLoaded(Scene& scene) override;
    void OnPause() override;
    void OnQuit() override;

    // Writes now and waits for it; a failure is logged (once while it repeats) and retried with a growing
    // delay.
    void FlushNow();

private:
    PlayerState& Store() const;
    void Write();  // in the background or now, as the system writes
    void Failed(const std::string& why);
    void Collect();

    PlayerState* store_ = nullptr;
    TimeSource now_;
    TimePoint lastFrame_;
    TimePoint deadline_;
    bool armed_ = false;
    std::chrono::milliseconds retry_ = kWriteBehind;
    std::string lastError_;
    Writes writes_;
    const PlayerState* seen_ = nullptr;  // the store the counts below are of
    int seenDone_ = 0, seenFailed_ = 0;
};

}  // namespace gw
