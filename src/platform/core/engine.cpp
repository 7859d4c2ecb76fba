#include "platform/core/engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"

namespace gw {

namespace {
Engine* g_current = nullptr;
// Waking routines are visited in wake order but lie anywhere in their blocks: the loop asks for the ones a
// few steps ahead. Null is fine: a prefetch never faults. GCC drops __builtin_prefetch next to the hooks'
// exception handlers, so x86 gets the instruction itself.
inline void Prefetch(const void* p) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
    __builtin_prefetch(p);
#endif
}
// Waits that end within this much of now count as ended: frame times do not sum exactly.
constexpr double kEpsilon = 1e-6;
// Heap order of sleeping routines: the soonest wake, then the earliest to fall asleep, on top.
struct LaterWake {
    template <class P>
    bool operator()(const P& a, const P& b) const {
        return a.at != b.at ? a.at > b.at : a.seq > b.seq;
    }
};
}  // namespace

struct Engine::Timer {
    double wakeAt = 0;
    std::uint64_t seq = 0;
    Behaviour* owner = nullptr;
    std::shared_ptr<LifeToken> token;  // null for engine-owned timers
    std::uintptr_t key = 0;
    std::function<void()> fn;
    double repeat = -1;
    bool cancelled = false;
    bool destroy = false;
};

Engine::Engine() : scene_(std::make_unique<Scene>("Empty")), previous_(g_current) { g_current = this; }

Engine::~Engine() {
    // Objects go first, while the engine is still reachable from their hooks.
    scene_->DestroyAll();
    routines_.clear();
    timers_.clear();
    g_current = previous_;
}

Engine& Engine::Get() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::TryGet() { return g_current; }

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
    ++systemsVersion_;
}

void Engine::Own(std::unique_ptr<EngineSystem> system) {
    AddSystem(system.get());
    ownedSystems_.push_back(std::move(system));
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
    ++systemsVersion_;
}

void Engine::ReportFailure(const Behaviour* b, const char* what, const char* message) {
    if (b && b->attached()) {
        log::Error("Exception in {} of {} ({}): {}", what, b->gameObject().path(), b->typeName(), message);
    } else {
        log::Error("Exception in {}: {}", what, message);
    }
}

void Engine::ActivateScene(std::unique_ptr<Scene> next) {
    if (!next) throw std::invalid_argument("no scene to activate");
    next->Suspend();
    std::vector<GameObject*> keep;
    for (GameObject* r : scene_->roots())
        if (r->keptOnSceneLoad() && !r->destroyed()) keep.push_back(r);
    for (GameObject* r : keep) scene_->MoveRootTo(*r, *next);
    scene_->DestroyAll();
    scene_ = std::move(next);
    // Survivors stay shown: the scene shows them again together with its own objects.
    scene_->Unsuspend();
    log::Info("Scene loaded: {}", scene_->name());
    for (EngineSystem* s : systems_) s->OnSceneLoaded(*scene_);
}

// Started, enabled, shown and not destroyed, tested without a branch per flag: the hook loops ask this of
// every listed component. The loops walk no prefetch: behaviours lie in their blocks in list order.
inline bool Engine::RunsHooks(const Behaviour& b) {
    return b.started_ & b.enabled_ & b.ownerShown_ & !b.destroyed_;
}

void Engine::QueueStart(Behaviour* b) { pendingStarts_.emplace_back(b, b->token()); }

void Engine::RunStarts() {
    if (pendingStarts_.empty()) return;
    auto list = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& entry : list) {
        Behaviour* b = entry.first;
        if (!entry.second->alive) continue;
        b->startQueued_ = false;
        if (b->started_) continue;
        if (!b->isActiveAndEnabled()) continue;  // queued again when it is enabled
        b->started_ = true;
        Guard(b, "OnStart", [&] { b->OnStart(); });
    }
}

void Engine::Frame(double unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    inFrame_ = true;
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(unscaledDelta);
    unscaledTime_ += unscaledDelta;
    if (paused_) {
        // A paused app runs no game frame; systems still poll (window, ad overlays) and draw.
        deltaTime_ = 0;
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnBeginFrame();
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
        inFrame_ = false;
        return;
    }
    double scaled = unscaledDelta * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;

    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnBeginFrame();

    // Fixed physics steps in scaled time.
    physicsAccumulator_ += scaled;
    int steps = 0;
    while (physicsAccumulator_ + kEpsilon >= kFixedDeltaTime && steps < kMaxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= kFixedDeltaTime;
        ++steps;
        inPhysicsStep_ = true;
        const auto& list = scene_->withHook(Scene::Hook::PhysicsStep);
        for (size_t i = 0, n = list.size(); i < n; ++i) {
            Behaviour* b = list[i];
            if (b && RunsHooks(*b)) Guard(b, "OnPhysicsStep", [&] { b->OnPhysicsStep(); });
        }
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPhysicsStep(kFixedDeltaTime);
        inPhysicsStep_ = false;
    }
    if (steps == kMaxPhysicsStepsPerFrame && physicsAccumulator_ > kFixedDeltaTime) {
        physicsAccumulator_ = 0;  // too far behind: drop the backlog rather than spiral
    }
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
    stepsLastFrame_ = steps;

    RunStarts();
    {
        const auto& list = scene_->withHook(Scene::Hook::Frame);
        for (size_t i = 0, n = list.size(); i < n && i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (b && RunsHooks(*b)) Guard(b, "OnFrame", [&] { b->OnFrame(); });
        }
    }
    RunScheduled();
    {
        const auto& list = scene_->withHook(Scene::Hook::AfterFrame);
        for (size_t i = 0, n = list.size(); i < n && i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (b && RunsHooks(*b)) Guard(b, "OnAfterFrame", [&] { b->OnAfterFrame(); });
        }
    }
    if (!endOfFrame_.empty()) {
        auto list = std::move(endOfFrame_);
        endOfFrame_.clear();
        for (auto& fn : list) Guard(nullptr, "destroy", fn);
    }
    scene_->CollectDestroyed();
    CollectRoutines();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
    inFrame_ = false;
}

void Engine::Pause() {
    if (paused_) return;
    paused_ = true;
    for (EngineSystem* s : systems_) s->OnPause();
}

void Engine::Resume() {
    if (!paused_) return;
    paused_ = false;
    for (EngineSystem* s : systems_) s->OnResume();
}

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (EngineSystem* s : systems_) s->OnQuit();
}

// ---- Routines ----

namespace detail {

RoutineState* StateOf(compat::coro::coroutine_handle<Routine::promise_type> h) { return h.promise().state; }

void SuspendFor(RoutineState* s, WaitKind kind, double seconds) {
    if (!s) throw std::logic_error("a routine awaited outside StartRoutine");
    Engine& e = Engine::Get();
    s->wait = kind;
    s->wakeAt = (kind == WaitKind::Unscaled ? e.unscaledTime() : e.time()) + seconds;
    s->frameRequested = e.frameCount();
    s->seq = e.NextSeq();
    e.Park(s);
}

void SuspendUntil(RoutineState* s, std::function<bool()> pred) {
    if (!s) throw std::logic_error("a routine awaited outside StartRoutine");
    Engine& e = Engine::Get();
    s->wait = WaitKind::Until;
    s->until = std::move(pred);
    s->frameRequested = e.frameCount();
    s->seq = e.NextSeq();
    e.Park(s);
}

}  // namespace detail

compat::coro::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    RoutineState* s = parent.promise().state;
    child.promise().state = s;
    child.promise().continuation = parent;
    if (s) s->current = child;
    return child;
}

compat::coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    compat::coro::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    if (p.state) p.state->wait = WaitKind::None;
    return compat::coro::noop_coroutine();
}

RoutineId Engine::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return 0;
    if (!owner.attached() || !owner.gameObject().shownInHierarchy() || owner.destroyed()) {
        log::Error("Routine not started: {} ({}) is hidden or destroyed",
                   owner.attached() ? owner.gameObject().path() : std::string("?"), owner.typeName());
        return 0;
    }
    owner.hadRoutines_ = true;
    auto state = std::make_unique<RoutineState>();
    state->id = nextRoutineId_++;
    state->owner = &owner;
    state->root = std::move(routine);
    state->root.handle().promise().state = state.get();
    state->current = state->root.handle();
    RoutineState& s = *state;
    s.index = static_cast<std::uint32_t>(routines_.size());
    auto& mine = routinesByOwner_[&owner];
    s.ownerIndex = static_cast<std::uint32_t>(mine.size());
    mine.push_back(&s);
    routines_.push_back(std::move(state));
    Resume(s);
    return s.id;
}

void Engine::Resume(RoutineState& s) {
    RoutineState* outer = running_;
    running_ = &s;
    s.wait = WaitKind::None;
    s.current.resume();
    running_ = outer;
    auto root = s.root.handle();
    if (root.done()) {
        if (root.promise().error) {
            try {
                std::rethrow_exception(root.promise().error);
            } catch (const std::exception& e) {
                ReportFailure(s.owner, "routine", e.what());
            } catch (...) {
                ReportFailure(s.owner, "routine", "unknown exception");
            }
        }
        MarkStopped(s);
    }
}

void Engine::MarkStopped(RoutineState& s) {
    if (s.stopped) return;
    s.stopped = true;
    stopping_.push_back(&s);
}

void Engine::Park(RoutineState* s) {
    s->listed = s->wait != WaitKind::None;
    switch (s->wait) {
        case WaitKind::NextFrame:
            nextFrame_.push_back(s);
            break;
        case WaitKind::Scaled:
            scaledWaits_.push_back({s->wakeAt, s->seq, s});
            std::push_heap(scaledWaits_.begin(), scaledWaits_.end(), LaterWake{});
            break;
        case WaitKind::Unscaled:
            unscaledWaits_.push_back({s->wakeAt, s->seq, s});
            std::push_heap(unscaledWaits_.begin(), unscaledWaits_.end(), LaterWake{});
            break;
        case WaitKind::Until:
            untilWaits_.push_back(s);
            break;
        case WaitKind::None:
            break;
    }
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id) MarkStopped(*r);
}

void Engine::StopRoutinesOf(const Behaviour* owner) {
    if (!owner->hadRoutines_) return;  // most components never start one
    auto it = routinesByOwner_.find(owner);
    if (it == routinesByOwner_.end()) return;
    for (RoutineState* r : it->second) MarkStopped(*r);
    routinesByOwner_.erase(it);
}

int Engine::RoutineCount(const Behaviour* owner) const {
    if (!owner->hadRoutines_) return 0;
    auto it = routinesByOwner_.find(owner);
    if (it == routinesByOwner_.end()) return 0;
    int n = 0;
    for (const RoutineState* r : it->second)
        if (!r->stopped) ++n;
    return n;
}

void Engine::CollectRoutines() {
    // Frames of stopped routines are destroyed here, never while one of them is running. Only the routines
    // stopped since the last time are visited: one ending costs the same however many others there are.
    if (running_ || stopping_.empty()) return;
    for (std::size_t i = 0; i < stopping_.size(); ++i) {
        RoutineState& r = *stopping_[i];
        // The owner is only a key here: it may be gone already.
        // A component may keep many routines going: its list loses this one in place (the owner's list
        // may be a new one by now, made after the old one went with all its routines).
        if (auto it = routinesByOwner_.find(r.owner); it != routinesByOwner_.end()) {
            auto& mine = it->second;
            if (r.ownerIndex < mine.size() && mine[r.ownerIndex] == &r) {
                mine[r.ownerIndex] = mine.back();
                mine[r.ownerIndex]->ownerIndex = r.ownerIndex;
                mine.pop_back();
            }
            if (mine.empty()) routinesByOwner_.erase(it);
        }
        r.collected = true;
        r.until = nullptr;
        r.current = {};
        r.root = Routine();
        // Still on a wait list: the state goes when it leaves it (the lists skip stopped routines).
        if (!r.listed) {
            Free(r);
        } else if (r.wait == WaitKind::Scaled || r.wait == WaitKind::Unscaled) {
            ++waitingCollected_;
        }
    }
    stopping_.clear();
    if (waitingCollected_ > 16 && waitingCollected_ * 2 > scaledWaits_.size() + unscaledWaits_.size()) CompactWaits();
}

void Engine::Unlisted(RoutineState& s) {
    s.listed = false;
    if (!s.collected) return;
    if (s.wait == WaitKind::Scaled || s.wait == WaitKind::Unscaled) --waitingCollected_;
    Free(s);
}

void Engine::Free(RoutineState& s) {
    const std::uint32_t at = s.index;
    if (at >= routines_.size() || routines_[at].get() != &s) return;
    if (at + 1 != routines_.size()) {
        routines_[at] = std::move(routines_.back());
        routines_[at]->index = at;
    }
    routines_.pop_back();
}

void Engine::CompactWaits() {
    std::vector<RoutineState*> gone;
    for (std::vector<Parked>* heap : {&scaledWaits_, &unscaledWaits_}) {
        const auto collected = [&](const Parked& p) {
            if (!p.routine->collected) return false;
            gone.push_back(p.routine);
            return true;
        };
        if (std::erase_if(*heap, collected)) std::make_heap(heap->begin(), heap->end(), LaterWake{});
    }
    for (RoutineState* r : gone) Unlisted(*r);
}

// ---- Delayed calls ----

void Engine::ScheduleCall(Behaviour& owner, std::uintptr_t key, std::function<void()> fn, double delay,
                          double repeat) {
    owner.hadCalls_ = true;
    auto t = std::make_unique<Timer>();
    t->wakeAt = time_ + std::max(0.0, delay);
    t->seq = NextSeq();
    t->owner = &owner;
    t->token = owner.token();
    t->key = key;
    t->fn = std::move(fn);
    t->repeat = repeat;
    timers_.push_back(std::move(t));
}

void Engine::ScheduleDestroy(std::function<void()> fn, double delay) {
    if (delay <= 0) {
        endOfFrame_.push_back(std::move(fn));
        return;
    }
    auto t = std::make_unique<Timer>();
    t->wakeAt = time_ + delay;
    t->seq = NextSeq();
    t->fn = std::move(fn);
    t->destroy = true;
    timers_.push_back(std::move(t));
}

void Engine::CancelCalls(const Behaviour* owner, std::uintptr_t key) {
    if (!owner->hadCalls_) return;
    for (auto& t : timers_)
        if (t->owner == owner && (key == 0 || t->key == key)) t->cancelled = true;
}

void Engine::ForgetDestroyedOwners() {
    for (auto it = routinesByOwner_.begin(); it != routinesByOwner_.end();) {
        if (!it->first->destroyed()) {
            ++it;
            continue;
        }
        for (RoutineState* r : it->second) MarkStopped(*r);
        it = routinesByOwner_.erase(it);
    }
    // By the token: the owner of a call cancelled earlier may be gone already.
    for (auto& t : timers_)
        if (t->token && !t->token->alive) t->cancelled = true;
}

bool Engine::HasCalls(const Behaviour* owner, std::uintptr_t key) const {
    if (!owner->hadCalls_) return false;
    for (auto& t : timers_)
        if (!t->cancelled && t->owner == owner && (key == 0 || t->key == key) && t->token && t->token->alive)
            return true;
    return false;
}

void Engine::RunScheduled() {
    std::vector<Ready>& ready = ready_;  // kept between frames: no allocation per frame
    ready.clear();
    // Only routines whose wait may have ended are visited: next-frame waits begun before this frame (in the
    // order they began), timed waits now due, and conditions (tested in the order the routines started).
    std::size_t woke = 0;
    for (; woke < nextFrame_.size() && nextFrame_[woke]->frameRequested < frameCount_; ++woke) {
        RoutineState* r = nextFrame_[woke];
        r->listed = false;
        if (!r->stopped) ready.push_back({-1e300, r->seq, r, nullptr});
    }
    for (std::size_t i = 0; i < woke; ++i)
        if (nextFrame_[i]->collected) Unlisted(*nextFrame_[i]);
    nextFrame_.erase(nextFrame_.begin(), nextFrame_.begin() + static_cast<std::ptrdiff_t>(woke));
    while (!scaledWaits_.empty() && scaledWaits_.front().at <= time_ + kEpsilon) {
        const Parked p = scaledWaits_.front();
        std::pop_heap(scaledWaits_.begin(), scaledWaits_.end(), LaterWake{});
        scaledWaits_.pop_back();
        if (!p.routine->stopped) {
            p.routine->listed = false;
            ready.push_back({p.at, p.seq, p.routine, nullptr});
        } else {
            Unlisted(*p.routine);
        }
    }
    while (!unscaledWaits_.empty() && unscaledWaits_.front().at <= unscaledTime_ + kEpsilon) {
        const Parked p = unscaledWaits_.front();
        std::pop_heap(unscaledWaits_.begin(), unscaledWaits_.end(), LaterWake{});
        unscaledWaits_.pop_back();
        if (!p.routine->stopped) {
            p.routine->listed = false;
            ready.push_back({time_ - (unscaledTime_ - p.at) * timeScale_, p.seq, p.routine, nullptr});
        } else {
            Unlisted(*p.routine);
        }
    }
    if (!untilWaits_.empty()) {
        // A condition may start routines that wait on conditions too: those land in the emptied list.
        std::vector<RoutineState*>& checked = untilChecked_;
        checked.swap(untilWaits_);
        std::sort(checked.begin(), checked.end(), [](auto* a, auto* b) { return a->id < b->id; });
        for (RoutineState* r : checked) {
            if (r->stopped) {
                Unlisted(*r);
                continue;
            }
            bool ok = false;
            if (r->frameRequested < frameCount_)
                Guard(r->owner, "routine condition", [&] { ok = r->until(); });
            if (ok) {
                r->listed = false;
                ready.push_back({-1e300, r->seq, r, nullptr});
            } else if (r->stopped) {
                Unlisted(*r);  // stopped by its own condition
            } else {
                untilWaits_.push_back(r);
            }
        }
        checked.clear();
    }
    for (auto& t : timers_) {
        if (t->cancelled) continue;
        if (t->wakeAt <= time_ + kEpsilon) ready.push_back({t->wakeAt, t->seq, nullptr, t.get()});
    }
    if (ready.empty()) return;
    auto earlier = [](const Ready& a, const Ready& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; };
    // Routines that wait a frame at a time wake in the order they went to sleep: usually sorted already.
    if (!std::is_sorted(ready.begin(), ready.end(), earlier)) std::sort(ready.begin(), ready.end(), earlier);
    for (std::size_t i = 0; i < ready.size(); ++i) {
        const Ready& r = ready[i];
        if (i + 2 < ready.size() && ready[i + 2].routine) {
            Prefetch(ready[i + 2].routine->owner);
            Prefetch(ready[i + 2].routine->current.address());
        }
        if (r.routine) {
            RoutineState& s = *r.routine;
            if (s.stopped) continue;
            if (s.owner->destroyed() || !s.owner->ownerShown_) {
                MarkStopped(s);
                continue;
            }
            s.until = nullptr;
            Resume(s);
        } else {
            Timer& t = *r.timer;
            if (t.cancelled) continue;
            if (t.token && !t.token->alive) {
                t.cancelled = true;
                continue;
            }
            if (t.destroy) {
                t.cancelled = true;
                endOfFrame_.push_back(std::move(t.fn));
                continue;
            }
            if (t.repeat > 0) {
                t.wakeAt += t.repeat;
                if (t.wakeAt <= time_) t.wakeAt = time_ + t.repeat;  // never re-run in the same frame
            } else if (t.repeat == 0) {
                t.wakeAt = time_ + kFixedDeltaTime;
            } else {
                t.cancelled = true;
            }
            auto fn = t.fn;  // the call may schedule more timers and grow the list
            Guard(t.owner, "delayed call", fn);
        }
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->cancelled; }),
                  timers_.end());
}

}  // namespace gw
