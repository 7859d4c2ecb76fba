/*
 * Takes a component through its life and hands its routines and delayed calls to the engine.
 * Showing the object or enabling the component leads to Activate, which runs OnCreate once, then
 * OnEnable, and queues the component's start; hiding or disabling leads to Deactivate. Flags set
 * before each hook runs keep the hooks paired when a hook itself changes the component's state.
 * HooksOf works out which hooks a type overrides and keeps the answer by type number.
 */
#include "platform/core/behaviour.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace gw {

namespace detail {
namespace {

// Whether b's type has its own version of a virtual hook: its vtable entry differs from Behaviour's. This
// reads the Itanium C++ ABI layout (a virtual member pointer holds 1 + the vtable offset); elsewhere every
// hook counts as overridden.
template <class M>
bool Overrides(const Behaviour& b, M member) {
#if defined(__x86_64__) && defined(__GXX_ABI_VERSION)
    struct MemberPointer {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } mp{};
    static_assert(sizeof(M) == sizeof(MemberPointer));
    std::memcpy(&mp, &member, sizeof mp);
    // An even value is a plain function's address with no slot to compare, so the hook counts as
    // overridden.
    if (!(mp.ptr & 1)) return true;
    // An offset of 16 bytes is stored as 17 and gives slot 2 with 8-byte pointers.
    const std::size_t slot = (mp.ptr - 1) / sizeof(void*);
    static const Behaviour plain;
    auto vtable = [](const Behaviour& o) {
        void* const* v = nullptr;
        std::memcpy(&v, static_cast<const void*>(&o), sizeof v);
        return v;
    };
    return vtable(b)[slot] != vtable(plain)[slot];
#else
    (void)b;
    (void)member;
    return true;
#endif
}

}  // namespace

std::uint8_t HooksOf(const Behaviour& b, TypeNumber n) {
    static auto* known = new std::vector<int>();  // by type number; -1 until worked out. Never destroyed.
    // Has to come before the reference below is taken, as growing the vector can move its
    // elements.
    if (known->size() <= n) known->resize(n + 1, -1);
    int& hooks = (*known)[n];
    if (hooks < 0) {
        hooks =
            (Overrides(b, &Behaviour::OnFrame) ? 1 << static_cast<int>(Scene::Hook::Frame) : 0) |
            (Overrides(b, &Behaviour::OnAfterFrame) ? 1 << static_cast<int>(Scene::Hook::AfterFrame) : 0) |
            (Overrides(b, &Behaviour::OnPhysicsStep) ? 1 << static_cast<int>(Scene::Hook::PhysicsStep) : 0) |
            (Overrides(b, &Behaviour::OnDisable) || Overrides(b, &Behaviour::OnDestroy) ? kTeardownHooks : 0);
    }
    return static_cast<std::uint8_t>(hooks);
}

}  // namespace detail

Behaviour::~Behaviour() {
    // A destroyed one let go of its routines and calls then (and the engine starts none for it since).
    if (destroyed_) return;
    // A component can be destroyed when no engine exists, hence TryGet; key 0 covers all of its
    // delayed calls.
    if (Engine* e = Engine::TryGet()) {
        e->StopRoutinesOf(this);
        e->CancelCalls(this, 0);
    }
}

GameObject& Behaviour::gameObject() const {
    if (!owner_) throw MissingLink("component is not attached to an object");
    return *owner_;
}

std::string Behaviour::typeName() const {
    if (const ComponentType* t = ComponentRegistry::Get().Find(*this)) return t->name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && dem ? std::string(dem.get()) : std::string(typeid(*this).name());
}

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on || destroyed_) {
        enabled_ = on;
        return;
    }
    // Set before Activate, which tests it. While the object is hidden only the flag changes, and
    // Activate acts on it once the object is shown.
    enabled_ = on;
    if (owner_) owner_->scene().Touch();
    if (!owner_ || !owner_->shownInHierarchy()) return;
    if (on) {
        Activate();
    } else {
        Deactivate();
    }
}

void Behaviour::Activate() {
    Engine* e = Engine::TryGet();
    if (destroyed_ || !owner_ || !owner_->shownInHierarchy()) return;
    // OnCreate runs even for a disabled component. The flag goes up first, so a nested Activate or
    // an exception can't make it run twice.
    if (!created_) {
        created_ = true;
        if (e) e->Guard(this, "OnCreate", [&] { OnCreate(); }); else OnCreate();
    }
    // Tested afresh because OnCreate may have disabled, destroyed or hidden the component;
    // enabledCalled_ also prevents a second OnEnable if OnCreate switched it off and on again.
    if (enabled_ && !enabledCalled_ && !destroyed_ && owner_->shownInHierarchy()) {
        enabledCalled_ = true;
        if (e) e->Guard(this, "OnEnable", [&] { OnEnable(); }); else OnEnable();
        if (!started_ && !startQueued_ && e) {
            startQueued_ = true;
            e->QueueStart(this);
        }
    }
}

void Behaviour::Deactivate() {
    // A component whose OnEnable never ran gets no OnDisable, and a repeated call does nothing.
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    Engine* e = Engine::TryGet();
    if (e) e->Guard(this, "OnDisable", [&] { OnDisable(); }); else OnDisable();
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    return Engine::Get().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) { Engine::Get().StopRoutine(id); }

void Behaviour::StopAllRoutines() { Engine::Get().StopRoutinesOf(this); }

int Behaviour::runningRoutines() const { return Engine::Get().RoutineCount(this); }

void Behaviour::ScheduleCall(std::uintptr_t key, std::function<void()> fn, double delay, double repeat) {
    Engine::Get().ScheduleCall(*this, key, std::move(fn), delay, repeat);
}

void Behaviour::CancelCalls(std::uintptr_t key) { Engine::Get().CancelCalls(this, key); }

bool Behaviour::HasCalls(std::uintptr_t key) const { return Engine::Get().HasCalls(this, key); }

}  // namespace gw
