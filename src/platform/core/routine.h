#pragma once
// Timed routines are C++20 coroutines: a member function returning Routine, started with
// Behaviour::StartRoutine, awaiting Wait(seconds), WaitUnscaled(seconds), NextFrame(), Until(predicate),
// another Routine, or anything with a ready() test (a pending web request).
//
//   Routine ShowPopupLater() {
//       co_await Wait(1.5);
//       popup->Show();
//   }
#include "platform/core/compat.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/pool.h"

namespace gw {

using RoutineId = std::uint64_t;
struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        compat::coro::coroutine_handle<> continuation;
        std::exception_ptr error;

        // Routine frames sit together in their own blocks, beside their states.
        static void* operator new(std::size_t size) {
            return detail::PoolAllocate(detail::Pool::Routines, size);
        }
        static void operator delete(void* p, std::size_t size) noexcept {
            detail::PoolFree(detail::Pool::Routines, p, size);
        }
        Routine get_return_object() { return Routine(compat::coro::coroutine_handle<promise_type>::from_promise(*this)); }
        compat::coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            compat::coro::coroutine_handle<> await_suspend(compat::coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = compat::coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    Handle handle() const { return h_; }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it inside the awaiting one; the awaiting one goes on when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        compat::coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() const& noexcept { return {h_}; }

private:
    void Destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

enum class WaitKind { None, Scaled, Unscaled, NextFrame, Until };

// Per started routine: what it is waiting for, and the innermost coroutine to resume.
struct RoutineState {
    RoutineId id = 0;
    class Behaviour* owner = nullptr;
    Routine root;
    compat::coro::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;              // scaled or unscaled clock, by wait kind
    std::uint64_t frameRequested = 0;
    std::function<bool()> until;
    std::uint64_t seq = 0;
    bool stopped = false;
    // Bookkeeping of the engine: the place in its list of routines; on a wait list now; its frame destroyed
    // already, the state kept only until it leaves that wait list.
    std::uint32_t index = 0;
    std::uint32_t ownerIndex = 0;  // in the list of its owner's routines
    bool listed = false;
    bool collected = false;

    static void* operator new(std::size_t size) { return detail::PoolAllocate(detail::Pool::Routines, size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        detail::PoolFree(detail::Pool::Routines, p, size);
    }
};

namespace detail {
RoutineState* StateOf(compat::coro::coroutine_handle<Routine::promise_type> h);
void SuspendFor(RoutineState* s, WaitKind kind, double seconds);
void SuspendUntil(RoutineState* s, std::function<bool()> pred);
}  // namespace detail

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendFor(detail::StateOf(h), kind, seconds); }
    void await_resume() const noexcept {}
};

struct UntilAwaiter {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) { detail::SuspendUntil(detail::StateOf(h), std::move(pred)); }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time (at time scale 0 it never ends).
inline WaitAwaiter Wait(double seconds) { return {WaitKind::Scaled, seconds}; }
// Waits this many seconds of unscaled time.
inline WaitAwaiter WaitUnscaled(double seconds) { return {WaitKind::Unscaled, seconds}; }
// Resumes in the next frame's routine phase.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes in the first routine phase in which pred() is true (tested once per frame).
inline UntilAwaiter Until(std::function<bool()> pred) { return {std::move(pred)}; }

}  // namespace gw
