/*
 * Keeps one descriptor per component type and answers lookups by C++ type, by type number or by
 * registered name. Declaring a type creates its descriptor, and registering it then adds the name
 * and factory, so a type can hold methods before it can be created by name. Calling a method by
 * name goes from the component to its descriptor, then to a thunk that converts the argument
 * through the ArgAs specialisations.
 */
#include "platform/core/reflect.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace gw {

namespace detail {
template <>
int ArgAs<int>(const EventArg& a) {
    if (auto* v = std::get_if<int>(&a)) return *v;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return 0;
}
template <>
float ArgAs<float>(const EventArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* v = std::get_if<int>(&a)) return static_cast<float>(*v);
    // A flag is not converted here, unlike for int, so true arrives as 0.
    return 0.0f;
}
template <>
bool ArgAs<bool>(const EventArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* v = std::get_if<int>(&a)) return *v != 0;
    return false;
}
template <>
std::string ArgAs<std::string>(const EventArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}
template <>
GameObject* ArgAs<GameObject*>(const EventArg& a) {
    if (auto* l = std::get_if<Link<GameObject>>(&a)) return l->get();
    return nullptr;
}
}  // namespace detail

// The result points into the fields vector, so appending fields later can invalidate it.
const FieldDesc* ComponentType::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodDesc* ComponentType::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

ComponentType& ComponentRegistry::Declare(std::type_index type) {
    for (auto& t : types_)
        if (t->type == type) return *t;
    auto t = std::make_unique<ComponentType>();
    t->type = type;
    const detail::TypeNumber number = detail::NumberOf(type);
    // Numbers may arrive out of order: number 7 with three entries grows the table to eight, and
    // the gaps stay null until their types are declared.
    if (byNumber_.size() <= number) byNumber_.resize(number + 1, nullptr);
    byNumber_[number] = t.get();
    types_.push_back(std::move(t));
    return *types_.back();
}

const ComponentType* ComponentRegistry::Find(const Behaviour& b) const {
    // Attached components carry their type's number; others are looked up once by it.
    const detail::TypeNumber number = b.typeNumber_ != ~0u ? b.typeNumber_ : detail::NumberOf(typeid(b));
    return number < byNumber_.size() ? byNumber_[number] : nullptr;
}

void ComponentRegistry::Register(ComponentType& type, const char* name, std::unique_ptr<Behaviour> (*create)()) {
    // The map's keys are views of name strings, so the old entry must go before the name is
    // overwritten.
    if (auto it = byName_.find(type.name); it != byName_.end() && it->second == &type) byName_.erase(it);
    type.name = name;
    type.create = create;
    // Two creatable types under one name: the one declared first answers.
    auto [it, fresh] = byName_.try_emplace(type.name, &type);
    if (fresh || it->second == &type) return;
    // types_ is in declaration order, so whichever of the two is met first keeps the name, even if
    // it registered second.
    for (auto& t : types_) {
        if (t.get() == it->second) return;
        if (t.get() == &type) {
            it->second = &type;
            return;
        }
    }
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    // Small and hot (every component lookup by name); a linear scan of a few hundred types is fine.
    for (auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
    std::vector<const ComponentType*> out;
    for (auto& t : types_)
        if (t->create) out.push_back(t.get());
    return out;
}

void ComponentRegistry::CopyFields(const ComponentType& type, Behaviour& dst, const Behaviour& src) {
    // access takes a mutable owner, hence the const_cast; copy only reads the source.
    for (auto& f : type.fields) f.type->copy(f.access(&dst), f.access(const_cast<Behaviour*>(&src)));
}

// True means the method ran, even if the argument did not convert and arrived as zero, empty or
// null.
bool CallMethod(Behaviour& target, std::string_view method, const EventArg& arg) {
    const ComponentType* t = ComponentRegistry::Get().Find(target);
    const MethodDesc* m = t ? t->FindMethod(method) : nullptr;
    if (!m) return false;
    m->call(target, arg);
    return true;
}

}  // namespace gw
