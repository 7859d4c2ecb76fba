#pragma once
// Designer fields and UI-bindable methods. Each component type registers itself once, next to its class:
//
//   REGISTER_COMPONENT(ParkingPoint, fillSpeed, parkingImage, nextPoints)
//   REGISTER_METHODS(ParkingPoint, ResetFill)
//
// Records (plain structs used as field types) and enums register in their own namespace:
//
//   REGISTER_RECORD(ProductInfo, ProductName, ProductId)
//   REGISTER_ENUM(RewardType, Coins, Diamonds, Product)
//
// The scene loader fills fields by these descriptions, cloning copies them, and events and "send a
// message" call methods by name.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

enum class FieldKind {
    Bool, Int, Float, Double, String, Vec2, Vec3, Vec4, Color, Enum,
    ObjectLink,     // Link<GameObject> or Link<Transform>
    ComponentLink,  // Link<T> for a component type T
    Array, Record, Event,
    Custom,         // a type that reads itself from text (see TypeDesc::fromText)
};

struct TypeDesc;
struct FieldDesc {
    std::string name;
    const TypeDesc* type = nullptr;
    void* (*access)(void* owner) = nullptr;
};

struct TypeDesc {
    FieldKind kind = FieldKind::Int;
    std::string name;
    void (*copy)(void* dst, const void* src) = nullptr;
    // Enum
    std::vector<std::pair<std::string, int>> enumerators;
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;
    // Array
    const TypeDesc* element = nullptr;
    std::size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, std::size_t) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;
    // Record
    std::vector<FieldDesc> fields;
    // Links: set returns false when target is of the wrong type. Object links take a GameObject*;
    // component links take a GameObject* too and pick its first component of the linked type.
    bool (*setLink)(void* field, GameObject* target) = nullptr;
    GameObject* (*linkedObject)(const void* field) = nullptr;
    // For component links the linked component itself (to remap clones precisely).
    Object* (*linkedTarget)(const void* field) = nullptr;
    bool (*setLinkTarget)(void* field, Object* target) = nullptr;
    // Custom: reads the field from the text of its value (JSON text as written in the file).
    void (*fromText)(void* field, const std::string& text) = nullptr;
};

template <class T, class = void>
struct TypeTraits;  // specialised below and by headers that add field types

template <class T>
const TypeDesc& TypeOf() {
    static const TypeDesc desc = TypeTraits<T>::Make();
    return desc;
}

template <class T>
void CopyAssign(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

template <class T>
TypeDesc MakeScalar(FieldKind kind, const char* name) {
    TypeDesc d;
    d.kind = kind;
    d.name = name;
    d.copy = &CopyAssign<T>;
    return d;
}

template <> struct TypeTraits<bool> { static TypeDesc Make() { return MakeScalar<bool>(FieldKind::Bool, "bool"); } };
template <> struct TypeTraits<int> { static TypeDesc Make() { return MakeScalar<int>(FieldKind::Int, "int"); } };
template <> struct TypeTraits<float> { static TypeDesc Make() { return MakeScalar<float>(FieldKind::Float, "float"); } };
template <> struct TypeTraits<double> { static TypeDesc Make() { return MakeScalar<double>(FieldKind::Double, "double"); } };
template <> struct TypeTraits<std::string> { static TypeDesc Make() { return MakeScalar<std::string>(FieldKind::String, "string"); } };
template <> struct TypeTraits<Vec2> { static TypeDesc Make() { return MakeScalar<Vec2>(FieldKind::Vec2, "Vec2"); } };
template <> struct TypeTraits<Vec3> { static TypeDesc Make() { return MakeScalar<Vec3>(FieldKind::Vec3, "Vec3"); } };
template <> struct TypeTraits<Vec4> { static TypeDesc Make() { return MakeScalar<Vec4>(FieldKind::Vec4, "Vec4"); } };
template <> struct TypeTraits<Color> { static TypeDesc Make() { return MakeScalar<Color>(FieldKind::Color, "Color"); } };

// Enums: REGISTER_ENUM defines GwEnumTable(E*) in the enum's namespace, found by argument lookup.
template <class E>
struct TypeTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static TypeDesc Make() {
        TypeDesc d = MakeScalar<E>(FieldKind::Enum, "enum");
        auto table = GwEnumTable(static_cast<E*>(nullptr));
        d.name = table.first;
        d.enumerators = table.second;
        d.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const E*>(p)); };
        d.setEnum = [](void* p, int v) { *static_cast<E*>(p) = static_cast<E>(v); };
        return d;
    }
};

// The name of an enumerator, or its number when it has none.
template <class E>
std::string EnumName(E value) {
    for (auto& [n, v] : TypeOf<E>().enumerators)
        if (v == static_cast<int>(value)) return n;
    return std::to_string(static_cast<int>(value));
}

template <class T>
struct TypeTraits<Link<T>> {
    static TypeDesc Make() {
        TypeDesc d;
        d.copy = &CopyAssign<Link<T>>;
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform>) {
            d.kind = FieldKind::ObjectLink;
            d.name = std::is_same_v<T, GameObject> ? "GameObject" : "Transform";
            d.setLink = [](void* f, GameObject* g) {
                if constexpr (std::is_same_v<T, GameObject>) {
                    *static_cast<Link<T>*>(f) = g;
                } else {
                    *static_cast<Link<T>*>(f) = g ? &g->transform() : nullptr;
                }
                return true;
            };
            d.linkedObject = [](const void* f) -> GameObject* {
                T* p = static_cast<const Link<T>*>(f)->get();
                if constexpr (std::is_same_v<T, GameObject>) return p; else return p ? &p->gameObject() : nullptr;
            };
            d.linkedTarget = [](const void* f) -> Object* {
                T* p = static_cast<const Link<T>*>(f)->get();
                if constexpr (std::is_same_v<T, GameObject>) return p; else return p ? &p->gameObject() : nullptr;
            };
            d.setLinkTarget = [](void* f, Object* o) {
                auto* g = dynamic_cast<GameObject*>(o);
                if (o && !g) return false;
                if constexpr (std::is_same_v<T, GameObject>) *static_cast<Link<T>*>(f) = g;
                else *static_cast<Link<T>*>(f) = g ? &g->transform() : nullptr;
                return true;
            };
        } else {
            static_assert(std::is_base_of_v<Behaviour, T>, "links point at objects, transforms or components");
            d.kind = FieldKind::ComponentLink;
            d.name = typeid(T).name();
            d.setLink = [](void* f, GameObject* g) {
                if (!g) { *static_cast<Link<T>*>(f) = nullptr; return true; }
                T* c = g->GetComponent<T>();
                *static_cast<Link<T>*>(f) = c;
                return c != nullptr;
            };
            d.linkedObject = [](const void* f) -> GameObject* {
                T* p = static_cast<const Link<T>*>(f)->get();
                return p ? &p->gameObject() : nullptr;
            };
            d.linkedTarget = [](const void* f) -> Object* { return static_cast<const Link<T>*>(f)->get(); };
            d.setLinkTarget = [](void* f, Object* o) {
                auto* c = dynamic_cast<T*>(o);
                if (o && !c) return false;
                *static_cast<Link<T>*>(f) = c;
                return true;
            };
        }
        return d;
    }
};

template <class V>
TypeDesc MakeArrayDesc() {
    using T = typename V::value_type;
    TypeDesc d;
    d.kind = FieldKind::Array;
    d.name = "array";
    d.copy = &CopyAssign<V>;
    d.element = &TypeOf<T>();
    d.size = [](const void* p) { return static_cast<const V*>(p)->size(); };
    d.resize = [](void* p, std::size_t n) { static_cast<V*>(p)->resize(n); };
    d.at = [](void* p, std::size_t i) -> void* { return &static_cast<V*>(p)->at(i); };
    return d;
}
template <class T>
struct TypeTraits<std::vector<T>> { static TypeDesc Make() { return MakeArrayDesc<std::vector<T>>(); } };
template <class T>
struct TypeTraits<Array<T>> { static TypeDesc Make() { return MakeArrayDesc<Array<T>>(); } };

// Records: REGISTER_RECORD defines GwRecordFields(T*) in the record's namespace.
template <class T>
struct TypeTraits<T, std::void_t<decltype(GwRecordFields(static_cast<T*>(nullptr)))>> {
    static TypeDesc Make() {
        TypeDesc d;
        d.kind = FieldKind::Record;
        auto rec = GwRecordFields(static_cast<T*>(nullptr));
        d.name = rec.first;
        d.fields = std::move(rec.second);
        d.copy = &CopyAssign<T>;
        return d;
    }
};

template <class Owner, class FieldT>
FieldDesc MakeField(const char* name, void* (*access)(void*)) {
    return FieldDesc{name, &TypeOf<FieldT>(), access};
}

// ---- Methods bound to UI events and messages ----

// The argument a designer gives an event call: none, a number, a flag, a text or an object.
using EventArg = std::variant<std::monostate, int, float, bool, std::string, Link<GameObject>>;

struct MethodDesc {
    std::string name;
    int arity = 0;
    FieldKind argKind = FieldKind::Int;  // when arity is 1: Int, Float, Bool, String or ObjectLink
    void (*call)(Behaviour& target, const EventArg& arg) = nullptr;
};

namespace detail {
template <class A>
A ArgAs(const EventArg& arg);
template <class T>
struct ArgKind;
template <> struct ArgKind<int> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct ArgKind<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct ArgKind<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct ArgKind<std::string> { static constexpr FieldKind kind = FieldKind::String; };
template <> struct ArgKind<GameObject*> { static constexpr FieldKind kind = FieldKind::ObjectLink; };

template <auto M>
struct MethodThunk;
template <class T, void (T::*M)()>
struct MethodThunk<M> {
    static MethodDesc Make(const char* name) {
        return {name, 0, FieldKind::Int, [](Behaviour& b, const EventArg&) { (static_cast<T&>(b).*M)(); }};
    }
};
template <class T, class A, void (T::*M)(A)>
struct MethodThunk<M> {
    using Arg = std::remove_cvref_t<A>;
    static MethodDesc Make(const char* name) {
        return {name, 1, ArgKind<Arg>::kind,
                [](Behaviour& b, const EventArg& a) { (static_cast<T&>(b).*M)(ArgAs<Arg>(a)); }};
    }
};
}  // namespace detail

// ---- Component types ----

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    std::unique_ptr<Behaviour> (*create)() = nullptr;
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;

    const FieldDesc* FindField(std::string_view n) const;
    const MethodDesc* FindMethod(std::string_view n) const;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    ComponentType& Declare(std::type_index type);
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    const ComponentType* Find(const Behaviour& b) const;
    std::vector<const ComponentType*> All() const;
    // Copies the registered fields of src into dst (same type).
    static void CopyFields(const ComponentType& type, Behaviour& dst, const Behaviour& src);
    // Makes a declared type creatable under its name (the registration macros call it).
    void Register(ComponentType& type, const char* name, std::unique_ptr<Behaviour> (*create)());

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    // Creatable types by name: files name a type for every component and call, so lookups are hashed.
    std::unordered_map<std::string_view, const ComponentType*> byName_;
    std::vector<const ComponentType*> byNumber_;  // indexed by detail::TypeNumber
};

// Calls a registered method by name on a component; false when its type has no such method.
bool CallMethod(Behaviour& target, std::string_view method, const EventArg& arg = {});

namespace detail {
template <class T>
struct ComponentRegistrar {
    ComponentRegistrar(const char* name, std::vector<FieldDesc> fields) {
        ComponentType& t = ComponentRegistry::Get().Declare(std::type_index(typeid(T)));
        ComponentRegistry::Get().Register(t, name, [] { return std::unique_ptr<Behaviour>(new T()); });
        NoteHooksOf<T>();
        for (auto& f : fields) t.fields.push_back(std::move(f));
    }
};
template <class T>
struct MethodRegistrar {
    MethodRegistrar(std::vector<MethodDesc> methods) {
        ComponentType& t = ComponentRegistry::Get().Declare(std::type_index(typeid(T)));
        for (auto& m : methods) t.methods.push_back(std::move(m));
    }
};
}  // namespace detail

}  // namespace gw

// ---- Registration macros ----
#define GW_PARENS ()
#define GW_EXPAND(...) GW_EXPAND4(GW_EXPAND4(GW_EXPAND4(GW_EXPAND4(__VA_ARGS__))))
#define GW_EXPAND4(...) GW_EXPAND3(GW_EXPAND3(GW_EXPAND3(GW_EXPAND3(__VA_ARGS__))))
#define GW_EXPAND3(...) GW_EXPAND2(GW_EXPAND2(GW_EXPAND2(GW_EXPAND2(__VA_ARGS__))))
#define GW_EXPAND2(...) GW_EXPAND1(GW_EXPAND1(GW_EXPAND1(GW_EXPAND1(__VA_ARGS__))))
#define GW_EXPAND1(...) __VA_ARGS__
#define GW_FOR_EACH(macro, ctx, ...) __VA_OPT__(GW_EXPAND(GW_FOR_EACH_HELPER(macro, ctx, __VA_ARGS__)))
#define GW_FOR_EACH_HELPER(macro, ctx, a1, ...) \
    macro(ctx, a1) __VA_OPT__(GW_FOR_EACH_AGAIN GW_PARENS(macro, ctx, __VA_ARGS__))
#define GW_FOR_EACH_AGAIN() GW_FOR_EACH_HELPER
#define GW_CAT_(a, b) a##b
#define GW_CAT(a, b) GW_CAT_(a, b)

// T and f are a type and a member name, not expressions, so they cannot take parentheses.
#define GW_FIELD_ENTRY(T, f) \
    ::gw::MakeField<T, decltype(T::f)>(#f, [](void* o) -> void* { return &static_cast<T*>(o)->f; }),  // NOLINT
#define GW_METHOD_ENTRY(T, m) ::gw::detail::MethodThunk<&T::m>::Make(#m),
#define GW_ENUM_ENTRY(E, v) {#v, static_cast<int>(E::v)},

#define REGISTER_COMPONENT(T, ...)                                                          \
    static const ::gw::detail::ComponentRegistrar<T> GW_CAT(gw_component_registrar_, __LINE__)( \
        #T, std::vector<::gw::FieldDesc>{GW_FOR_EACH(GW_FIELD_ENTRY, T, __VA_ARGS__)})

#define REGISTER_METHODS(T, ...)                                                         \
    static const ::gw::detail::MethodRegistrar<T> GW_CAT(gw_method_registrar_, __LINE__)( \
        std::vector<::gw::MethodDesc>{GW_FOR_EACH(GW_METHOD_ENTRY, T, __VA_ARGS__)})

#define REGISTER_ENUM(E, ...)                                                                         \
    inline std::pair<std::string, std::vector<std::pair<std::string, int>>> GwEnumTable(E*) {       \
        return {#E, std::vector<std::pair<std::string, int>>{GW_FOR_EACH(GW_ENUM_ENTRY, E, __VA_ARGS__)}}; \
    }

#define REGISTER_RECORD(T, ...)                                                                  \
    inline std::pair<std::string, std::vector<::gw::FieldDesc>> GwRecordFields(T*) {            \
        return {#T, std::vector<::gw::FieldDesc>{GW_FOR_EACH(GW_FIELD_ENTRY, T, __VA_ARGS__)}}; \
    }
