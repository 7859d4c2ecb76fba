#include "platform/storage/player_state_system.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"

namespace gw {

PlayerStateSystem::PlayerStateSystem(TimeSource now) : now_(std::move(now)), lastFrame_(now_()) {}

PlayerStateSystem::PlayerStateSystem(PlayerState& store, TimeSource now)
    : store_(&store), now_(std::move(now)), lastFrame_(now_()) {}

PlayerState& PlayerStateSystem::Store() const {
    return store_ ? *store_ : PlayerState::Shared();
}

void PlayerStateSystem::OnBeginFrame() {
    const TimePoint now = now_();
    const auto frame = now - lastFrame_;
    if (!Store().HasPendingChanges()) {
        armed_ = false;
    } else if (!armed_) {
        // The change was made at the earliest just after the previous frame began.
        armed_ = true;
        deadline_ = lastFrame_ + kWriteBehind;
    }
    lastFrame_ = now;
    // Write at the last frame start before the deadline, assuming the next frame is as long as this one.
    if (armed_ && now + frame >= deadline_) {
        FlushNow();
    }
}

void PlayerStateSystem::OnSceneLoaded(Scene&) {
    FlushNow();
}
void PlayerStateSystem::OnPause() {
    FlushNow();
}
void PlayerStateSystem::OnQuit() {
    FlushNow();
}

void PlayerStateSystem::FlushNow() {
    try {
        Store().Flush();
        armed_ = false;
        retry_ = kWriteBehind;
        lastError_.clear();
    } catch (const std::exception& e) {
        // A full or read-only folder fails the same way every time: say it once, then try less often.
        if (lastError_ != e.what()) {
            log::Error("Player state not saved: {}", e.what());
        }
        lastError_ = e.what();
        armed_ = true;
        deadline_ = now_() + retry_;
        retry_ = std::min(retry_ * 2, kMaxRetry);
    }
}

}  // namespace gw
