#include "platform/storage/player_state_system.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"

namespace gw {

PlayerStateSystem::PlayerStateSystem(TimeSource now, Writes writes)
    : now_(std::move(now)), lastFrame_(now_()), writes_(writes) {}

PlayerStateSystem::PlayerStateSystem(PlayerState& store, TimeSource now, Writes writes)
    : store_(&store), now_(std::move(now)), lastFrame_(now_()), writes_(writes) {}

PlayerState& PlayerStateSystem::Store() const {
    return store_ ? *store_ : PlayerState::Shared();
}

void PlayerStateSystem::OnBeginFrame() {
    const TimePoint now = now_();
    const auto frame = now - lastFrame_;
    Collect();
    if (!Store().HasPendingChanges()) {
        armed_ = false;
    } else if (!armed_) {
        // The change was made at the earliest just after the previous frame began; in the background it
        // leaves a little early, so that the write itself ends within the second too.
        armed_ = true;
        const auto behind = writes_ == Writes::InBackground ? kWriteBehind - kWriteMargin : kWriteBehind;
        deadline_ = lastFrame_ + behind;
    }
    lastFrame_ = now;
    // Write at the last frame start before the deadline, assuming the next frame is as long as this one.
    if (armed_ && now + frame >= deadline_) {
        Write();
    }
}

void PlayerStateSystem::OnSceneLoaded(Scene&) {
    Write();
}
void PlayerStateSystem::OnPause() {
    Write();
}
void PlayerStateSystem::OnQuit() {
    // Everything, before the game ends.
    FlushNow();
}

void PlayerStateSystem::Write() {
    if (writes_ == Writes::OnThisThread) {
        FlushNow();
        return;
    }
    try {
        Store().FlushInBackground();
        armed_ = false;
    } catch (const std::exception& e) {
        Failed(e.what());
    }
}

// What the writer thread finished since the last frame: a failure is handled as one here, a success
// ends the backing off.
void PlayerStateSystem::Collect() {
    PlayerState& store = Store();
    store.CollectWrites();
    if (seen_ != &store) {
        seen_ = &store;
        seenDone_ = store.writesDone();
        seenFailed_ = store.writesFailed();
        return;
    }
    const bool failed = store.writesFailed() != seenFailed_;
    const bool done = store.writesDone() != seenDone_;
    seenDone_ = store.writesDone();
    seenFailed_ = store.writesFailed();
    if (failed && !store.saveProblem().empty()) {
        Failed(store.saveProblem());
    } else if (done) {
        retry_ = kWriteBehind;
        lastError_.clear();
    }
}

void PlayerStateSystem::FlushNow() {
    try {
        Store().Flush();
        armed_ = false;
        retry_ = kWriteBehind;
        lastError_.clear();
    } catch (const std::exception& e) {
        Failed(e.what());
    }
    // The writer was drained by the write: what it finished is accounted for above, not again next frame.
    seen_ = nullptr;
    Collect();
}

void PlayerStateSystem::Failed(const std::string& why) {
    // A full or read-only folder fails the same way every time: say it once, then try less often.
    if (lastError_ != why) {
        log::Error("Player state not saved: {}", why);
    }
    lastError_ = why;
    armed_ = true;
    deadline_ = now_() + retry_;
    retry_ = std::min(retry_ * 2, kMaxRetry);
}

}  // namespace gw
