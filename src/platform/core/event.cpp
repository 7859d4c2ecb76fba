/*
 * Runs the bound calls first and the code listeners after them, through the engine's Guard when
 * there is an engine and directly otherwise. Without an engine, an exception from a call leaves
 * Invoke and the remaining calls do not run. Component and method names are looked up again on
 * each run.
 */
#include "platform/core/event.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace gw {

void Event::Invoke() const {
    Engine* engine = Engine::TryGet();
    // Copies: a call may change the event or destroy its owner (a button that loads a scene).
    auto calls_ = calls;
    auto listeners = listeners_;
    for (const EventCall& c : calls_) {
        GameObject* target = c.target.get();
        if (!target) {
            log::Error("Event call {} has no target object", c.method);
            continue;
        }
        bool found = false;
        for (auto& comp : target->components()) {
            if (comp->destroyed()) continue;
            const ComponentType* t = ComponentRegistry::Get().Find(*comp);
            // A component whose type is not registered is skipped even when the call names no
            // component.
            if (!t || (!c.component.empty() && t->name != c.component)) continue;
            const MethodDesc* m = t->FindMethod(c.method);
            if (!m) continue;
            found = true;
            Behaviour* b = comp.get();
            if (engine) {
                engine->Guard(b, c.method.c_str(), [&] { m->call(*b, c.arg); });
            } else {
                m->call(*b, c.arg);
            }
            // A named component ends the search at its first match.
            if (!c.component.empty()) break;
        }
        if (!found) log::Error("Event call {}.{} found no such method on {}", c.component, c.method, target->path());
    }
    for (auto& fn : listeners) {
        if (engine) {
            engine->Guard(nullptr, "event listener", fn);
        } else {
            fn();
        }
    }
}

}  // namespace gw
