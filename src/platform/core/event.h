#pragma once
// A designer-bound event (a button's click): a list of calls to registered methods of scene objects, plus
// listeners added in code. Each call is guarded on its own, so one failing call does not stop the rest.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace gw {

struct EventCall {
    Link<GameObject> target;
    std::string component;  // registered type name; empty: every component of target with the method
    std::string method;
    EventArg arg;
};

class Event {
public:
    std::vector<EventCall> calls;

    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke() const;

private:
    std::vector<std::function<void()>> listeners_;
};

template <>
struct TypeTraits<Event> {
    static TypeDesc Make() { return MakeScalar<Event>(FieldKind::Event, "Event"); }
};

}  // namespace gw
