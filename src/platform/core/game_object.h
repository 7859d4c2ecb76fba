#pragma once
// Scene objects: a name, a tag, a physics layer, a shown flag, a transform with ordered children and a list
// of components. Objects are owned by their scene; reach them through Link<T> when they may go away.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/pool.h"

namespace gw {

class Scene;
class GameObject;
class Behaviour;

namespace detail {
// Component lookups compare small per-type numbers instead of walking type_info with dynamic_cast: every
// C++ type met gets a number once, and what a cast from one component type to a looked-up type gives is
// learnt once per pair. Main thread only, like every scene call.
using TypeNumber = std::uint32_t;
TypeNumber NumberOf(std::type_index type);
TypeNumber NumberOf(const std::type_info& type);  // the same number, found by the type_info's address first
template <class T>
TypeNumber TypeNumberOf() {
    static const TypeNumber number = NumberOf(typeid(T));
    return number;
}
inline constexpr std::int32_t kCastUnknown = INT32_MIN;
inline constexpr std::int32_t kCastFails = INT32_MIN + 1;
// Per component type, indexed by looked-up type: the pointer offset of the cast, kCastFails or kCastUnknown.
// Never destroyed, so lookups from static destructors still work; a plain pointer, so it is constant-initialised
// with every standard library (static initialisers may look up casts before any dynamic initialisation).
struct CastTable {
    std::vector<std::vector<std::int32_t>>* rows = nullptr;
};
extern CastTable g_casts;
inline std::int32_t KnownCast(TypeNumber from, TypeNumber to) {
    if (!g_casts.rows || from >= g_casts.rows->size()) return kCastUnknown;
    const auto& row = (*g_casts.rows)[from];
    return to < row.size() ? row[to] : kCastUnknown;
}
std::int32_t LearnCast(TypeNumber from, TypeNumber to, const void* object, const void* cast);
template <class T>
void NoteHooksOf();  // behaviour.h
}  // namespace detail

class Transform;

// Keeps the list of the transforms it watches that have moved (themselves or through an ancestor) since they
// were last taken from it, each once: who watches many still things (the physics world and its scenery)
// visits only those that moved. A transform has at most one watcher.
class TransformWatcher {
public:
    TransformWatcher() = default;
    TransformWatcher(const TransformWatcher&) = delete;
    TransformWatcher& operator=(const TransformWatcher&) = delete;
    // Stops watching every transform it still watches.
    ~TransformWatcher();

    // From now on t's moves are listed; its placement is taken as seen.
    void Watch(Transform& t);
    void Unwatch(Transform& t);
    // The transforms moved since the last call, in the order they first moved; each is listed again at its
    // next move. The list is valid until the next call (and as long as they live).
    const std::vector<Transform*>& TakeMoved();

private:
    friend class Transform;
    std::vector<Transform*> moved_;
    std::vector<Transform*> taken_;
    std::vector<Transform*> watched_;  // unordered; each transform knows its index
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local placement. Euler angles are stored as written and read back in [0, 360) on each axis.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 deg);
    Quat localRotation() const;
    void SetLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    // World placement.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    const Mat4& localToWorld() const;
    const Mat4& worldToLocal() const;
    Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
    void Translate(Vec3 delta) { SetPosition(position() + delta); }
    void Rotate(Vec3 eulerDeg) { SetLocalRotation(localRotation() * Quat::Euler(eulerDeg)); }
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());

    // Hierarchy. Re-parenting keeps the world placement unless told otherwise.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorldPlacement = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;  // throws std::out_of_range
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void SetSiblingIndex(int i);
    // A descendant by name ("Arm" or a path "Boom/Arm/Bucket"), including hidden ones; null if none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    // Bumped whenever this transform or an ancestor moves; physics and rendering use it to skip work.
    unsigned version() const;
    // Bumped whenever any transform of the process moves: while it stays, nothing has moved anywhere.
    static std::uint64_t changeCount() { return changeCount_; }

private:
    friend class Scene;
    friend class GameObject;
    friend class TransformWatcher;
    void MarkDirty();
    static inline std::uint64_t changeCount_ = 0;
    Vec3 localPosition_{};
    mutable Vec3 localEuler_{};        // as written, or worked out from the rotation when first read
    mutable bool eulerStale_ = false;  // set by rotation writes: the Euler angles wait until read
    Vec3 localScale_{1, 1, 1};
    Quat localRotation_{};
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Mat4 world_;
    mutable Mat4 worldInverse_;
    mutable bool dirty_ = true;
    mutable bool inverseStale_ = true;  // worldInverse_ waits until asked for after world_ changed
    bool movedListed_ = false;          // on its watcher's list of moved transforms
    unsigned localVersion_ = 0;
    TransformWatcher* watcher_ = nullptr;
    std::uint32_t watchIndex_ = 0;  // in watcher_->watched_
};

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // From blocks of their own, like behaviours: a scene's objects lie together and go together.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(detail::Pool::Objects, size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        detail::PoolFree(detail::Pool::Objects, p, size);
    }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0-31

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    // "Root/Child/Grandchild" from the scene root.
    std::string path() const;

    // Shown is this object's own flag; shown in hierarchy also needs every ancestor shown.
    bool shown() const { return shown_; }
    bool shownInHierarchy() const { return shownInHierarchy_; }
    void Show() { SetShown(true); }
    void Hide() { SetShown(false); }
    void SetShown(bool shown);

    // Survives scene loads (root objects only: a child is re-parented to the root first).
    void KeepOnSceneLoad();
    bool keptOnSceneLoad() const { return keepOnLoad_; }
    bool destroyed() const { return destroyed_; }

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        detail::NoteHooksOf<T>();
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // Adds a component made elsewhere (the scene loader, cloning).
    Behaviour& Attach(std::unique_ptr<Behaviour> c);
    // Room for the components and children a loader is about to add.
    void Reserve(std::size_t components, std::size_t children);

    template <class T>
    T* GetComponent() const {
        for (std::size_t i = 0, n = componentTypes_.size(); i < n; ++i)
            if (T* p = CastAt<T>(i)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (std::size_t i = 0, n = componentTypes_.size(); i < n; ++i)
            if (T* p = CastAt<T>(i)) out.push_back(p);
        return out;
    }
    // This object first, then its descendants depth-first; hidden objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeHidden = false) const {
        if (!includeHidden && !shownInHierarchy_) return nullptr;
        if (auto* p = GetComponent<T>()) return p;
        for (Transform* ch : transform_.children())
            if (auto* p = ch->gameObject().GetComponentInChildren<T>(includeHidden)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeHidden = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeHidden);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->transform_.parent() ? &g->transform_.parent()->gameObject() : nullptr)
            if (auto* p = g->GetComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }
    // dynamic_cast<T*>(components()[i].get()) without the cast once the pair of types is known (and null for
    // a destroyed component), for code that walks components() every frame; componentType(i) is the
    // number of its type (detail::NumberOf).
    template <class T>
    T* ComponentAt(std::size_t i) const {
        return CastAt<T>(i);
    }
    detail::TypeNumber componentType(std::size_t i) const { return componentTypes_.at(i); }
    // A component by its registered type name ("Text", "ParkingPoint"); null if none.
    Behaviour* GetComponentByName(std::string_view typeName) const;

    // Calls every method registered under this name on this object's components (0-argument methods).
    // Returns false when no component had one.
    bool SendMessage(std::string_view method);

private:
    friend class Scene;
    friend class Transform;
    friend class Behaviour;
    static bool IsLive(const Behaviour* c);
    // Component i as a T when it is one and not destroyed, else null; no dynamic_cast once the pair is known.
    template <class T>
    T* CastAt(std::size_t i) const {
        Behaviour* c = components_[i].get();
        const detail::TypeNumber from = componentTypes_[i];
        const detail::TypeNumber to = detail::TypeNumberOf<T>();
        std::int32_t offset;
        if (from == to) {
            offset = 0;  // the component's own type: a plain static_cast
        } else {
            offset = detail::KnownCast(from, to);
            if (offset == detail::kCastUnknown) offset = detail::LearnCast(from, to, c, dynamic_cast<T*>(c));
            if (offset == detail::kCastFails) return nullptr;
        }
        if (!IsLive(c)) return nullptr;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            if (offset == 0) return static_cast<T*>(c);
        }
        // The learnt offset is where dynamic_cast found the T inside this very object, so a T lives at that
        // address; std::launder turns the address into a pointer to it (the arithmetic alone names a byte).
        return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset));
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeHidden) const {
        if (!includeHidden && !shownInHierarchy_) return;
        for (std::size_t i = 0, n = componentTypes_.size(); i < n; ++i)
            if (T* p = CastAt<T>(i)) out.push_back(p);
        for (Transform* ch : transform_.children()) ch->gameObject().CollectInChildren<T>(out, includeHidden);
    }
    void UpdateHierarchyState(bool parentShown);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool shown_ = true;
    bool shownInHierarchy_ = false;
    bool keepOnLoad_ = false;
    bool destroyed_ = false;
    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    std::vector<detail::TypeNumber> componentTypes_;  // beside components_, the dynamic type of each
};

// GameObject's operator new has no aligned form: the pool's slots must be aligned enough for it.
static_assert(alignof(GameObject) <= detail::kPoolAlignment);

namespace detail {
// The objects of a root or child list with their life tokens, for walks whose hooks may change the list.
using LiveObjects = std::vector<std::pair<GameObject*, std::shared_ptr<LifeToken>>>;
LiveObjects LiveSnapshot(const std::vector<GameObject*>& objects);
LiveObjects LiveSnapshot(const std::vector<Transform*>& children);
}  // namespace detail

}  // namespace gw
