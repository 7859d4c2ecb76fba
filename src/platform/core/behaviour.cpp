/*
 * Drives a component's create, enable and disable hooks and passes its routines and delayed calls
 * to the engine under the component's pointer. SetEnabled leads to Activate or Deactivate only
 * while the object is shown, and enabledCalled_ pairs each OnEnable with one OnDisable. Hooks run
 * through Engine::Guard when an engine exists and directly otherwise. A separate table by type
 * number holds which hooks a type overrides.
 */
#include "platform/core/behaviour.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace gw {

namespace detail {

namespace {
// By type number; a type not found here has every hook. Never destroyed (static destructors attach too).
std::vector<std::uint8_t>& NotedHooks() {
    static auto* noted = new std::vector<std::uint8_t>();
    return *noted;
}
// Cannot be mistaken for a real mask, since kAllHooks is 15.
constexpr std::uint8_t kNotNoted = 0xFF;
}  // namespace

void NoteHooks(TypeNumber n, std::uint8_t hooks) {
    auto& noted = NotedHooks();
    // Noting type 5 in an empty table makes six entries; 0 to 4 hold kNotNoted and so still report
    // every hook.
    if (noted.size() <= n) noted.resize(n + 1, kNotNoted);
    noted[n] = hooks;
}

std::uint8_t HooksOf(TypeNumber n) {
    const auto& noted = NotedHooks();
    return n < noted.size() && noted[n] != kNotNoted ? noted[n] : kAllHooks;
}

}  // namespace detail

Behaviour::~Behaviour() {
    // A destroyed one let go of its routines and calls then (and the engine starts none for it since).
    if (destroyed_) return;
    if (Engine* e = Engine::TryGet()) {
        e->StopRoutinesOf(this);
        // Key 0 matches all of this component's calls.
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
    // The flag is set before the hook, so an Activate reached from inside OnCreate cannot run it
    // again.
    if (!created_) {
        created_ = true;
        if (e) e->Guard(this, "OnCreate", [&] { OnCreate(); }); else OnCreate();
    }
    // Tested afresh because OnCreate may have disabled, hidden or destroyed the component, or
    // already enabled it through a nested call.
    if (enabled_ && !enabledCalled_ && !destroyed_ && owner_->shownInHierarchy()) {
        enabledCalled_ = true;
        if (e) e->Guard(this, "OnEnable", [&] { OnEnable(); }); else OnEnable();
        // Disabling and enabling again before OnStart must not queue a second start.
        if (!started_ && !startQueued_ && e) {
            startQueued_ = true;
            e->QueueStart(this);
        }
    }
}

void Behaviour::Deactivate() {
    if (!enabledCalled_) return;
    // Cleared first, so a nested Deactivate from OnDisable returns at once.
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
