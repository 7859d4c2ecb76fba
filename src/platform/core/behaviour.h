#pragma once
// The base of every component. The engine calls the hooks at fixed moments of the frame (see engine.h);
// hooks of hidden objects and disabled components do not run. An exception escaping a hook is logged with
// the object and component and the frame goes on.
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>

#include "platform/core/game_object.h"
#include "platform/core/pool.h"
#include "platform/core/routine.h"

namespace gw {

class Collider;
struct Collision;
class Behaviour;

namespace detail {
// Which hooks a component type has its own version of: a bit per Scene::Hook (the frame loops walk only
// the components that have that hook) and kTeardownHooks for OnDisable or OnDestroy (a scene none of whose
// components has those goes in one pass). Decided at compile time where a type is registered or added.
inline constexpr std::uint8_t kFrameHook = 1 << 0;
inline constexpr std::uint8_t kAfterFrameHook = 1 << 1;
inline constexpr std::uint8_t kPhysicsStepHook = 1 << 2;
inline constexpr std::uint8_t kTeardownHooks = 1 << 3;
inline constexpr std::uint8_t kAllHooks = kFrameHook | kAfterFrameHook | kPhysicsStepHook | kTeardownHooks;
template <class T>
constexpr std::uint8_t HookBitsOf();
// Records what HookBitsOf<T> found under T's type number.
void NoteHooks(TypeNumber typeNumber, std::uint8_t hooks);
// What was noted for the type; every hook for a type never registered nor added by its C++ type.
std::uint8_t HooksOf(TypeNumber typeNumber);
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
    // Types aligned beyond the default take the aligned form below; the plain one must give the default.
    static_assert(detail::kPoolAlignment >= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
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
        // Hashing the bytes is sound only while every byte is part of the value (no padding), so that equal
        // member pointers give equal keys.
        static_assert(std::has_unique_object_representations_v<M>);
        std::uint64_t key = 1469598103934665603ull;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&method);
        for (std::size_t i = 0; i < sizeof(method); ++i) key = (key ^ p[i]) * 1099511628211ull;
        return static_cast<std::uintptr_t>(key) | 2;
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

namespace detail {
// Naming a hook through T gives a member pointer of the class whose version T inherits: of Behaviour
// itself unless T or a base between has its own. A hook that cannot be named there (made private by a
// derived class, or hidden by an overload) was declared again below Behaviour, so it counts as its own.
template <class M>
inline constexpr bool kOwnHook = !std::is_same_v<M, void (Behaviour::*)()>;
template <class T>
constexpr std::uint8_t HookBitsOf() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    std::uint8_t bits = 0;
    if constexpr (!requires { &T::OnFrame; }) bits |= kFrameHook;
    else if constexpr (kOwnHook<decltype(&T::OnFrame)>) bits |= kFrameHook;
    if constexpr (!requires { &T::OnAfterFrame; }) bits |= kAfterFrameHook;
    else if constexpr (kOwnHook<decltype(&T::OnAfterFrame)>) bits |= kAfterFrameHook;
    if constexpr (!requires { &T::OnPhysicsStep; }) bits |= kPhysicsStepHook;
    else if constexpr (kOwnHook<decltype(&T::OnPhysicsStep)>) bits |= kPhysicsStepHook;
    if constexpr (!requires { &T::OnDisable; } || !requires { &T::OnDestroy; }) bits |= kTeardownHooks;
    else if constexpr (kOwnHook<decltype(&T::OnDisable)> || kOwnHook<decltype(&T::OnDestroy)>) bits |= kTeardownHooks;
    return bits;
}
template <class T>
void NoteHooksOf() {
    static const bool noted = (NoteHooks(TypeNumberOf<T>(), HookBitsOf<T>()), true);
    (void)noted;
}
}  // namespace detail

}  // namespace gw
