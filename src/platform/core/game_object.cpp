/*
 * Keeps the scene tree: transforms with world matrices worked out on demand, and the objects that
 * carry components through it. A placement write marks the transform and its clean descendants
 * dirty, and the next matrix read rebuilds from the nearest clean ancestor down. Visibility also
 * flows from parent to child, but at once and running component hooks, so those walks go by index
 * or over a snapshot with life tokens. Component lookups rest on type numbers and cast offsets
 * learnt at first use in process-wide tables without locks, so they belong to one thread.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

namespace {
// Life tokens outlive their objects (links hold them) and are made and dropped with every object and
// component: they come from a pool of their own.
template <class T>
struct TokenAllocator {
    using value_type = T;
    TokenAllocator() = default;
    // allocate_shared rebinds the allocator to its own internal block type, which needs this
    // conversion.
    template <class U>
    TokenAllocator(const TokenAllocator<U>&) {}
    T* allocate(std::size_t n) {
        // The pool is told only a size, so a type that needs stricter alignment has to be refused
        // at compile time.
        static_assert(alignof(T) <= detail::kPoolAlignment);
        return static_cast<T*>(detail::PoolAllocate(detail::Pool::Tokens, n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        detail::PoolFree(detail::Pool::Tokens, p, n * sizeof(T));
    }
    // All instances draw on the same pool, so memory taken through one may be given back through
    // another.
    template <class U>
    bool operator==(const TokenAllocator<U>&) const {
        return true;
    }
};
}  // namespace

// The token and its reference counts share one pool block, which is freed when its last holder
// lets go, possibly long after the object has ended.
Object::Object() : token_(std::allocate_shared<LifeToken>(TokenAllocator<LifeToken>{})) {}

namespace detail {
GameObject* GameObjectOf(Transform* t) { return t ? &t->gameObject() : nullptr; }
Transform* TransformOf(GameObject* g) { return g ? &g->transform() : nullptr; }
const std::shared_ptr<LifeToken>& TokenOf(GameObject* g) { return g->token(); }

constinit CastTable g_casts;

// A new type gets the map's size before the insertion: 0, then 1, then 2. The numbers are
// therefore dense and can index the rows of g_casts directly. For a known type try_emplace ignores
// the offered value.
TypeNumber NumberOf(std::type_index type) {
    static auto* numbers = new std::unordered_map<std::type_index, TypeNumber>();  // never destroyed
    auto [it, fresh] = numbers->try_emplace(type, static_cast<TypeNumber>(numbers->size()));
    return it->second;
}

TypeNumber NumberOf(const std::type_info& type) {
    // Hashing a type_index hashes the type's name; every component attached asks, so the type_info's
    // address is tried first. A type can have more than one type_info (one per library): each is learnt.
    static auto* byAddress = new std::unordered_map<const std::type_info*, TypeNumber>();  // never destroyed
    auto it = byAddress->find(&type);
    if (it != byAddress->end()) return it->second;
    // type_index compares types rather than addresses, so a second type_info of a known type
    // receives the number the first one got.
    const TypeNumber number = NumberOf(std::type_index(type));
    byAddress->emplace(&type, number);
    return number;
}

// Stores how many bytes the cast moved the pointer: an object at 1000 whose T part lies at 1016
// gives 16. The offset holds for every object with the same dynamic type, so `from` must be the
// number of that type, not of a base. A failed cast is stored too, so it isn't tried again.
std::int32_t LearnCast(TypeNumber from, TypeNumber to, const void* object, const void* cast) {
    if (!g_casts.rows) g_casts.rows = new std::vector<std::vector<std::int32_t>>();
    auto& rows = *g_casts.rows;
    if (rows.size() <= from) rows.resize(from + 1);
    auto& row = rows[from];
    // The gap is filled with kCastUnknown: asking for type 5 in a row of two leaves 2 to 4 to be
    // learnt, where a zero would read as a valid offset.
    if (row.size() <= to) row.resize(to + 1, kCastUnknown);
    row[to] = cast ? static_cast<std::int32_t>(static_cast<const char*>(cast) - static_cast<const char*>(object))
                   : kCastFails;
    return row[to];
}

// The shared token keeps only itself alive, not the object. Check token->alive before touching the
// pointer beside it.
LiveObjects LiveSnapshot(const std::vector<GameObject*>& objects) {
    LiveObjects out;
    out.reserve(objects.size());
    for (GameObject* g : objects) out.emplace_back(g, g->token());
    return out;
}

// A child may also have been moved elsewhere by the time it is reached, so walkers compare its
// parent as well as its token.
LiveObjects LiveSnapshot(const std::vector<Transform*>& children) {
    LiveObjects out;
    out.reserve(children.size());
    for (Transform* t : children) out.emplace_back(&t->gameObject(), t->gameObject().token());
    return out;
}
}  // namespace detail

// ---- Transform ----

void Transform::MarkDirty() {
    // Counted ahead of the early return, so a write to a transform that is already dirty still
    // shows in the process-wide count.
    ++changeCount_;
    // A transform that is dirty already was listed when it became so (a watched one is clean when it is
    // taken off the list), and so were its children: they became dirty with it.
    if (dirty_) {
        // The children aren't visited here, yet their version() changes too, because it adds in
        // the counters of their ancestors.
        ++localVersion_;
        return;
    }
    dirty_ = true;
    ++localVersion_;
    if (watcher_ && !movedListed_) {
        movedListed_ = true;
        watcher_->moved_.push_back(this);
    }
    // The recursion stops at children that are already dirty. That relies on nothing clean lying
    // below a dirty transform, which localToWorld ensures by cleaning the ancestors first.
    for (Transform* c : children_) c->MarkDirty();
}

// The watcher holds bare pointers, so a dying transform has to leave watched_ and moved_.
Transform::~Transform() {
    if (watcher_) watcher_->Unwatch(*this);
}

// ---- TransformWatcher ----

TransformWatcher::~TransformWatcher() {
    // The transforms may outlive the watcher; with the back pointer cleared, their destructors
    // won't call into it.
    for (Transform* t : watched_) {
        t->watcher_ = nullptr;
        t->movedListed_ = false;
    }
}

void TransformWatcher::Watch(Transform& t) {
    if (t.watcher_ == this) return;
    if (t.watcher_) t.watcher_->Unwatch(t);
    t.watcher_ = this;
    // Taken before the push, the size is the index the new entry will have.
    t.watchIndex_ = static_cast<std::uint32_t>(watched_.size());
    watched_.push_back(&t);
    // Clean now, so its next move (or its ancestors') reaches it and lists it.
    t.localToWorld();
}

void TransformWatcher::Unwatch(Transform& t) {
    if (t.watcher_ != this) return;
    if (t.movedListed_) {
        // An ordered erase, unlike the swap below, because TakeMoved promises the order of first
        // movement.
        moved_.erase(std::remove(moved_.begin(), moved_.end(), &t), moved_.end());
        t.movedListed_ = false;
    }
    // Removes in constant time by moving the last entry into the gap: {A, B, C} without A becomes
    // {C, B}, and C's index becomes 0. If t is the last entry itself, the two assignments change
    // nothing.
    Transform* last = watched_.back();
    watched_[t.watchIndex_] = last;
    last->watchIndex_ = t.watchIndex_;
    watched_.pop_back();
    t.watcher_ = nullptr;
}

const std::vector<Transform*>& TransformWatcher::TakeMoved() {
    taken_.clear();
    // The swap hands the emptied buffer to moved_, so both vectors keep their capacity from call
    // to call.
    taken_.swap(moved_);
    for (Transform* t : taken_) {
        t->movedListed_ = false;
        // Clean again, so the next move lists it again.
        t->localToWorld();
    }
    return taken_;
}

// Compare the result for equality only: the unsigned sum may wrap, and leaving a parent that moved
// a lot can lower it.
unsigned Transform::version() const {
    unsigned v = localVersion_;
    for (const Transform* p = parent_; p; p = p->parent_) v += p->localVersion_ * 2654435761u;
    return v;
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

// Only the returned copy is normalised: 370 written reads back as 10, while localEuler_ keeps 370.
// The conversion from the rotation happens once after a SetLocalRotation, then is cached.
Vec3 Transform::localEulerAngles() const {
    if (eulerStale_) {
        localEuler_ = localRotation_.ToEuler();
        eulerStale_ = false;
    }
    return {NormalizeAngle(localEuler_.x), NormalizeAngle(localEuler_.y), NormalizeAngle(localEuler_.z)};
}

void Transform::SetLocalEulerAngles(Vec3 deg) {
    localEuler_ = deg;
    // Angles and rotation are written together, so the angles survive as given. Going back through
    // the quaternion could yield a different triple for the same rotation.
    eulerStale_ = false;
    localRotation_ = Quat::Euler(deg);
    MarkDirty();
}

Quat Transform::localRotation() const { return localRotation_; }

void Transform::SetLocalRotation(Quat q) {
    // Rotate feeds products of earlier rotations back in here; normalising keeps rounding errors
    // from building up in the length.
    localRotation_ = q.Normalized();
    eulerStale_ = true;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkDirty();
}

const Mat4& Transform::localToWorld() const {
    if (dirty_) {
        Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
        // The recursion climbs to the first clean ancestor and cleans everything on the way down
        // to this transform.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        dirty_ = false;
        inverseStale_ = true;
    }
    return world_;
}

const Mat4& Transform::worldToLocal() const {
    // Must come before the test below, since rebuilding the world matrix is what sets
    // inverseStale_.
    const Mat4& world = localToWorld();
    if (inverseStale_) {
        worldInverse_ = world.Inverse();
        inverseStale_ = false;
    }
    return worldInverse_;
}

Vec3 Transform::position() const {
    const Mat4& m = localToWorld();
    return {m.m[12], m.m[13], m.m[14]};
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

// Each ancestor multiplies from the left, so the root's rotation is applied last. Taken from the
// quaternions rather than the matrix, the result is free of scale.
Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

void Transform::SetRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. With the
    // parent at 90 degrees about y and a wanted 120, the local rotation becomes 30.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

// Multiplies axis by axis and ignores rotations between the levels, so under a turned parent with
// uneven scale it is only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Scale(s, t->localScale_);
    return s;
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (d.sqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, up));
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount())
        throw std::out_of_range("child " + std::to_string(i) + " of " + owner_->name() + " does not exist");
    return children_[static_cast<size_t>(i)];
}

int Transform::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (parent_) {
        auto it = std::find(list.begin(), list.end(), this);
        return static_cast<int>(it - list.begin());
    }
    const auto& roots = owner_->scene().roots();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int i) {
    if (parent_) {
        auto& list = parent_->children_;
        // Removal comes first, so the index refers to the list without this transform: moving A to
        // 2 in {A, B, C} gives {B, C, A}. A negative index puts it first, one too large puts it
        // last.
        list.erase(std::find(list.begin(), list.end(), this));
        i = std::clamp(i, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + i, this);
        owner_->scene().Touch();
    } else {
        Scene& s = owner_->scene();
        s.RemoveRoot(owner_);
        s.AddRoot(owner_, i);
    }
}

// Each path part is matched against direct children only, so "Arm" doesn't find a grandchild.
// Among equal names the first sibling wins and there is no backtracking: with two children named
// Boom, "Boom/Arm" searches just the first. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// A transform counts as a child of itself, which is how SetParent also refuses to put an object
// under itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keep) {
    if (parent == parent_) return;
    // Both checks run before anything is changed, so a throw leaves the tree as it was.
    if (parent && parent->IsChildOf(this)) throw std::invalid_argument("cannot parent an object under itself");
    if (parent && &parent->owner_->scene() != &owner_->scene())
        throw std::invalid_argument("cannot parent an object under an object of another scene");
    // Read while the old ancestors are still linked; after the relinking these would describe the
    // new place.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Scene& scene = owner_->scene();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else {
        scene.RemoveRoot(owner_);
    }
    parent_ = parent;
    scene.Touch();
    if (parent_) {
        parent_->children_.push_back(this);
        // Only roots carry the keep flag, so going under a parent drops it.
        owner_->keepOnLoad_ = false;
    } else {
        scene.AddRoot(owner_);
    }
    if (keep) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        // Divides the parent's scale out per axis: a world scale of 6 under a parent of 2 becomes
        // 3. Where the parent's scale is 0 the world value is used as it is, avoiding a division
        // by zero.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        // If the flag were already set, MarkDirty would return early and reach neither the
        // children nor the watcher's list.
        dirty_ = false;  // force propagation
        MarkDirty();
        SetRotation(wr);
        SetPosition(wp);
    } else {
        dirty_ = false;
        MarkDirty();
    }
    // A root has no parent to ask, so it counts as hidden while its scene is suspended. This step
    // comes last because it may run hooks, which should find the final parent and placement.
    bool parentShown = parent_ ? parent_->owner_->shownInHierarchy() : !scene.suspended();
    owner_->UpdateHierarchyState(parentShown);
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene), transform_(*this) {}

// Defined here, where Behaviour is a complete type, as destroying the unique_ptrs in components_
// requires.
GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is not in 0-31");
    layer_ = layer;
}

std::string GameObject::path() const {
    std::vector<const std::string*> names{&name_};
    for (const Transform* t = transform_.parent(); t; t = t->parent()) names.push_back(&t->gameObject().name());
    std::string p;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!p.empty()) p += '/';
        p += **it;
    }
    return p;
}

// Kept out of the header because Behaviour is only declared there, while CastAt needs this answer.
bool GameObject::IsLive(const Behaviour* c) { return !c->destroyed_; }

void GameObject::SetShown(bool shown) {
    if (destroyed_) return;
    if (shown_ != shown) scene_->Touch();
    // The flag is stored even under a hidden parent, and takes effect once that parent is shown.
    shown_ = shown;
    bool parentShown = transform_.parent() ? transform_.parent()->gameObject().shownInHierarchy()
                                           : !scene_->suspended();
    UpdateHierarchyState(parentShown);
}

void GameObject::UpdateHierarchyState(bool parentShown) {
    bool now = parentShown && shown_ && !destroyed_;
    // An unchanged result also ends the recursion: the subtree below already matches it.
    if (now == shownInHierarchy_) {
        return;
    }
    shownInHierarchy_ = now;
    // Every component learns the new state before the first hook runs, so a hook that looks at a
    // sibling component doesn't see the old one.
    for (auto& c : components_) c->ownerShown_ = now;
    scene_->Touch();
    Engine* engine = Engine::TryGet();
    if (now) {
        // Creation and enable hooks, component by component, then the children.
        for (size_t i = 0; i < components_.size(); ++i) {
            // A hook may add components and make the vector reallocate. The index and this plain
            // pointer survive that; an iterator wouldn't.
            Behaviour* b = components_[i].get();
            // The nested call has already done the hiding, so going on would activate components
            // of a hidden object.
            if (!shownInHierarchy_) return;  // a hook hid us again
            b->Activate();
        }
        // Hooks may add, destroy or move children: walk a copy so none is skipped.
        for (auto& [child, token] : detail::LiveSnapshot(transform_.children()))
            if (token->alive && child->transform_.parent_ == &transform_)
                child->UpdateHierarchyState(shownInHierarchy_);
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Behaviour* b = components_[i].get();
            b->Deactivate();
            // Runs after Deactivate, so routines started during it are stopped as well.
            if (engine) engine->StopRoutinesOf(b);
        }
        for (auto& [child, token] : detail::LiveSnapshot(transform_.children()))
            if (token->alive && child->transform_.parent_ == &transform_) child->UpdateHierarchyState(false);
    }
}

void GameObject::KeepOnSceneLoad() {
    if (transform_.parent()) transform_.SetParent(nullptr, true);
    keepOnLoad_ = true;
}

// Owner, visibility, type number and hooks are all filled in before Activate, because hooks may
// use them. The reference stays valid when the unique_ptr moves, since the component itself stays
// put.
Behaviour& GameObject::Attach(std::unique_ptr<Behaviour> c) {
    if (destroyed_) throw std::logic_error("cannot add a component to destroyed object " + name_);
    Behaviour& ref = *c;
    ref.owner_ = this;
    ref.ownerShown_ = shownInHierarchy_;
    ref.typeNumber_ = detail::NumberOf(typeid(ref));
    ref.hooks_ = detail::HooksOf(ref.typeNumber_);
    // Pushed together with components_ so that index i means the same component in both; CastAt
    // reads the two side by side.
    componentTypes_.push_back(ref.typeNumber_);
    components_.push_back(std::move(c));
    scene_->RegisterBehaviour(&ref);
    if (shownInHierarchy_) ref.Activate();
    return ref;
}

void GameObject::Reserve(std::size_t components, std::size_t children) {
    // The arguments count additions: with 2 components present, asking for 3 makes room for 5.
    components_.reserve(components_.size() + components);
    componentTypes_.reserve(componentTypes_.size() + components);
    transform_.children_.reserve(transform_.children_.size() + children);
}

Behaviour* GameObject::GetComponentByName(std::string_view typeName) const {
    auto& reg = ComponentRegistry::Get();
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        const ComponentType* t = reg.Find(*c);
        if (t && t->name == typeName) return c.get();
    }
    return nullptr;
}

bool GameObject::SendMessage(std::string_view method) {
    bool any = false;
    auto& reg = ComponentRegistry::Get();
    // The size is read again each round, so components added by a called method receive the
    // message too.
    for (size_t i = 0; i < components_.size(); ++i) {
        Behaviour* c = components_[i].get();
        if (c->destroyed_) continue;
        const ComponentType* t = reg.Find(*c);
        const MethodDesc* m = t ? t->FindMethod(method) : nullptr;
        if (!m || m->arity != 0) continue;
        // Set before the call, so the result tells whether a method was found, not whether it
        // succeeded.
        any = true;
        std::string what = "message " + std::string(method);
        if (Engine* e = Engine::TryGet()) {
            e->Guard(c, what.c_str(), [&] { m->call(*c, {}); });
        } else {
            // Without an engine the call is direct, and an exception from the method reaches the
            // sender.
            m->call(*c, {});
        }
    }
    return any;
}

}  // namespace gw
