#pragma once
// The base of every component. The engine calls the hooks at fixed moments of the frame (see engine.h);
// hooks of hidden objects and disabled components do not run. An exception escaping a hook is logged with
// the object and component and the frame goes on.
#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/pool.h"
#include "platform/core/routine.h"

namespace gw {

class Collider;
struct Collision;
class Behaviour;

namespace detail {
// Bits of Scene::Hook for the per-frame hooks this component's type overrides (all of them where that
// cannot be told), worked out once per type, and kTeardownHooks when it has its own OnDisable or OnDestroy.
inline constexpr std::uint8_t kTeardownHooks = 1 << 3;
std::uint8_t HooksOf(const Behaviour& b, TypeNumber typeNumber);
}  // namespace detail

class Behaviour : public Object {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    ~Behaviour() override;

    // From the behaviours' own blocks, so a scene's behaviours lie together in the order they were made.
    static void* operator new(std::size_t size) {
        return detail::PoolAllocate(detail::Pool::Behaviours, size);
    }
    static void operator delete(void* p, std::size_t size) noexcept {
        detail::PoolFree(detail::Pool::Behaviours, p, size);
    }
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    // The unsized form: clang only declares the sized aligned one with -fsized-deallocation.
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
        ::operator delete(p, a);
    }

    // Called once, when the object is first shown in the hierarchy, before any OnStart.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    // Called once, before the component's first frame step.
    virtual void OnStart() {}
    virtual void OnFrame() {}
    // After every behaviour's OnFrame and the frame's routines.
    virtual void OnAfterFrame() {}
    // Every fixed physics step (0.02 s of scaled time).
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    GameObject& gameObject() const;
    Transform& transform() const { return gameObject().transform(); }
    const std::string& name() const { return gameObject().name(); }
    bool attached() const { return owner_ != nullptr; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && ownerShown_ && !destroyed_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }
    // The registered type name, or the C++ name when the type is not registered.
    std::string typeName() const;

    // Timed routines: each start is an independent instance, run at once up to its first wait. A routine
    // ends when it returns, when this component is destroyed or when its object is hidden.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    int runningRoutines() const;

    // Delayed calls: one-shot or repeating timers in scaled time, dropped only when the component is
    // destroyed (they run while the object is hidden).
    template <class T>
    void Invoke(void (T::*method)(), double delaySeconds) {
        ScheduleCall(MethodKey(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds, -1);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), double delaySeconds, double repeatSeconds) {
        ScheduleCall(MethodKey(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds,
                     repeatSeconds);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        CancelCalls(MethodKey(method));
    }
    void CancelInvoke() { CancelCalls(0); }
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return HasCalls(MethodKey(method));
    }
    bool IsInvoking() const { return HasCalls(0); }
    // A delayed lambda, for code that has no member to name.
    void After(double delaySeconds, std::function<void()> fn) { ScheduleCall(1, std::move(fn), delaySeconds, -1); }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class ComponentRegistry;
    template <class M>
    static std::uintptr_t MethodKey(M method) {
        // A stable key per member function; never 0 or 1 (those mean "all" and "lambdas").
        std::uintptr_t key = 1469598103934665603ull;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&method);
        for (std::size_t i = 0; i < sizeof(method); ++i) key = (key ^ p[i]) * 1099511628211ull;
        return key | 2;
    }
    void ScheduleCall(std::uintptr_t key, std::function<void()> fn, double delay, double repeat);
    void Activate();    // the object became shown in the hierarchy
    void Deactivate();  // the object became hidden, or the component is going away
    void CancelCalls(std::uintptr_t key);
    bool HasCalls(std::uintptr_t key) const;

    GameObject* owner_ = nullptr;
    // What the frame loops test, side by side right after the object's header.
    bool started_ = false;
    bool enabled_ = true;
    bool ownerShown_ = false;  // owner_->shownInHierarchy(), kept here so the loops need not visit the owner
    bool destroyed_ = false;
    bool created_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool hadRoutines_ = false;    // ever started one: only then stopping them scans the list
    bool hadCalls_ = false;       // the same for delayed calls
    std::uint8_t hooks_ = 0;      // which hooks the type overrides (Scene::Hook bits, kTeardownHooks)
    std::uint32_t slot_ = 0;      // index in the scene's behaviour list
    detail::TypeNumber typeNumber_ = ~0u;  // of the dynamic type, set when attached
    std::uint32_t hookSlots_[3] = {};      // index in the scene's list of each of those hooks
};

}  // namespace gw
