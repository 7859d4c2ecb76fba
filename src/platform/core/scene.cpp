#include "platform/core/scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/event.h"
#include "platform/core/reflect.h"

namespace gw {

namespace {
std::uint64_t g_lastHierarchyVersion = 0;

// Teardown walks every object of a scene once in memory order; asking for the ones a few steps ahead keeps
// the walk from waiting on each in turn.
constexpr std::size_t kPrefetchAhead = 8;
inline void Prefetch(const void* p) { __builtin_prefetch(p); }
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) { Touch(); }

void Scene::Touch() { hierarchyVersion_ = ++g_lastHierarchyVersion; }

Scene::~Scene() { DestroyAll(); }

Scene& Scene::Current() { return Engine::Get().scene(); }

void Scene::AddRoot(GameObject* g, int index) {
    if (index < 0 || index > static_cast<int>(roots_.size())) {
        roots_.push_back(g);
    } else {
        roots_.insert(roots_.begin() + index, g);
    }
    Touch();
}

void Scene::RemoveRoot(GameObject* g) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), g), roots_.end());
    Touch();
}

// The hook lists are indexed by Scene::Hook and a behaviour's hook bits are 1 << that index.
static_assert(detail::kFrameHook == 1 << static_cast<int>(Scene::Hook::Frame));
static_assert(detail::kAfterFrameHook == 1 << static_cast<int>(Scene::Hook::AfterFrame));
static_assert(detail::kPhysicsStepHook == 1 << static_cast<int>(Scene::Hook::PhysicsStep));

void Scene::RegisterBehaviour(Behaviour* b) {
    b->slot_ = static_cast<std::uint32_t>(behaviours_.size());
    behaviours_.push_back(b);
    for (int k = 0; k < 3; ++k) {
        if (!(b->hooks_ & (1 << k))) continue;
        b->hookSlots_[k] = static_cast<std::uint32_t>(hookLists_[k].size());
        hookLists_[k].push_back(b);
    }
    if (b->hooks_ & detail::kTeardownHooks) ++teardownHooks_;
    Touch();
}

void Scene::Unlist(Behaviour* b) {
    // Tombstones: the lists are compacted at the end of the frame.
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) behaviours_[b->slot_] = nullptr;
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];
        if ((b->hooks_ & (1 << k)) && b->hookSlots_[k] < list.size() && list[b->hookSlots_[k]] == b)
            list[b->hookSlots_[k]] = nullptr;
    }
    if (b->hooks_ & detail::kTeardownHooks) --teardownHooks_;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    if (parent && &parent->gameObject().scene() != this)
        throw std::invalid_argument("parent of " + name + " belongs to another scene");
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& g = *obj;
    objects_.push_back(std::move(obj));
    if (parent) {
        g.transform_.parent_ = parent;
        parent->children_.push_back(&g.transform_);
        Touch();
        g.UpdateHierarchyState(parent->gameObject().shownInHierarchy());
    } else {
        AddRoot(&g);
        g.UpdateHierarchyState(!suspended_);
    }
    return g;
}

void Scene::Reserve(std::size_t objects, std::size_t components) {
    objects_.reserve(objects_.size() + objects);
    behaviours_.reserve(behaviours_.size() + components);
}

void Scene::Suspend() {
    if (suspended_) return;
    suspended_ = true;
    // Hooks may add or destroy roots: walk a copy so none is skipped (roots added later start hidden).
    for (auto& [g, token] : detail::LiveSnapshot(roots_))
        if (token->alive && !g->transform().parent()) g->UpdateHierarchyState(false);
}

void Scene::Unsuspend() {
    if (!suspended_) return;
    suspended_ = false;
    // Hooks may add or destroy roots: walk a copy so none is skipped (roots added now show at creation).
    for (auto& [g, token] : detail::LiveSnapshot(roots_))
        if (token->alive && !g->transform().parent()) g->UpdateHierarchyState(true);
}

GameObject& Scene::CloneTree(const GameObject& src, Transform* parent,
                             std::vector<std::pair<const Object*, Object*>>& map) {
    GameObject& g = CreateObject(src.name(), parent);
    // Built hidden so no hook runs before the fields and links are in place.
    g.shown_ = false;
    g.UpdateHierarchyState(false);
    g.tag_ = src.tag_;
    g.layer_ = src.layer_;
    g.transform_.localPosition_ = src.transform_.localPosition_;
    g.transform_.localEuler_ = src.transform_.localEuler_;
    g.transform_.eulerStale_ = src.transform_.eulerStale_;
    g.transform_.localRotation_ = src.transform_.localRotation_;
    g.transform_.localScale_ = src.transform_.localScale_;
    g.transform_.MarkDirty();
    map.emplace_back(&src, &g);
    auto& reg = ComponentRegistry::Get();
    for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        const ComponentType* type = reg.Find(*c);
        if (!type || !type->create) {
            log::Error("Cannot copy component {} of {}: its type is not registered", c->typeName(), src.path());
            continue;
        }
        std::unique_ptr<Behaviour> copy = type->create();
        ComponentRegistry::CopyFields(*type, *copy, *c);
        copy->enabled_ = c->enabled_;
        map.emplace_back(c.get(), copy.get());
        g.Attach(std::move(copy));
    }
    for (Transform* ch : src.transform_.children()) {
        GameObject& child = CloneTree(ch->gameObject(), &g.transform_, map);
        child.shown_ = ch->gameObject().shown_;
    }
    return g;
}

namespace {

Object* Remapped(Object* target, const std::vector<std::pair<const Object*, Object*>>& map) {
    for (auto& [from, to] : map)
        if (from == target) return to;
    return nullptr;
}

void RemapValue(const TypeDesc& t, void* value, const std::vector<std::pair<const Object*, Object*>>& map) {
    switch (t.kind) {
        case FieldKind::ObjectLink:
        case FieldKind::ComponentLink:
            if (Object* to = Remapped(t.linkedTarget(value), map)) t.setLinkTarget(value, to);
            break;
        case FieldKind::Array:
            for (size_t i = 0, n = t.size(value); i < n; ++i) RemapValue(*t.element, t.at(value, i), map);
            break;
        case FieldKind::Record:
            for (auto& f : t.fields) RemapValue(*f.type, f.access(value), map);
            break;
        case FieldKind::Event:
            for (auto& call : static_cast<Event*>(value)->calls)
                if (Object* to = Remapped(call.target.get(), map)) call.target = static_cast<GameObject*>(to);
            break;
        default:
            break;
    }
}

}  // namespace

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    std::vector<std::pair<const Object*, Object*>> map;
    GameObject& root = CloneTree(original, parent, map);
    auto& reg = ComponentRegistry::Get();
    for (auto& [from, to] : map) {
        auto* b = dynamic_cast<Behaviour*>(to);
        if (!b) continue;
        const ComponentType* type = reg.Find(*b);
        for (auto& f : type->fields) RemapValue(*f.type, f.access(b), map);
    }
    root.SetShown(original.shown_);
    return root;
}

GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    std::vector<std::pair<const Object*, Object*>> map;
    GameObject& root = CloneTree(original, parent, map);
    auto& reg = ComponentRegistry::Get();
    for (auto& [from, to] : map) {
        auto* b = dynamic_cast<Behaviour*>(to);
        if (!b) continue;
        const ComponentType* type = reg.Find(*b);
        for (auto& f : type->fields) RemapValue(*f.type, f.access(b), map);
    }
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    root.SetShown(original.shown_);
    return root;
}

void Scene::DestroyComponent(Behaviour* b) {
    if (b->destroyed_) return;
    Engine* e = Engine::TryGet();
    b->Deactivate();
    b->destroyed_ = true;
    Touch();  // before OnDestroy: a kept FindAll must not hand out this component
    if (b->created_) {
        if (e) e->Guard(b, "OnDestroy", [&] { b->OnDestroy(); }); else b->OnDestroy();
    }
    b->MarkDead();
    if (e) {
        e->StopRoutinesOf(b);
        e->CancelCalls(b, 0);
    }
    Unlist(b);
    // A destroyed object's components go with it; only a live object keeps a list to compact.
    if (b->owner_ && !b->owner_->destroyed_) withDeadComponents_.push_back(b->owner_);
    anyDead_ = true;
    Touch();
}

void Scene::DestroyTree(GameObject* g) {
    if (g->destroyed_) return;
    // Children first go hidden with their parent; then every component is destroyed, deepest last.
    g->UpdateHierarchyState(false);
    g->destroyed_ = true;
    for (size_t i = 0; i < g->components_.size(); ++i) DestroyComponent(g->components_[i].get());
    // A child's OnDestroy may destroy a sibling, which leaves the list: walk a copy.
    std::vector<Transform*> children = g->transform_.children_;
    for (Transform* ch : children) DestroyTree(&ch->gameObject());
    g->MarkDead();
    anyDead_ = true;
    anyDeadObject_ = true;
    Touch();
}

void Scene::DestroyNow(GameObject* object) {
    if (!object || object->destroyed_) return;
    DestroyTree(object);
    // Detach from the hierarchy at once so finds and child lists no longer see it.
    if (Transform* p = object->transform_.parent_) {
        auto& list = p->children_;
        list.erase(std::remove(list.begin(), list.end(), &object->transform_), list.end());
        object->transform_.parent_ = nullptr;
        Touch();
    } else {
        RemoveRoot(object);
    }
}

void Scene::DestroyNow(Behaviour* component) {
    if (!component) return;
    DestroyComponent(component);
}

void Scene::Destroy(GameObject* object, double delay) {
    if (!object || object->destroyed_) return;
    Engine* e = Engine::TryGet();
    if (!e) {
        DestroyNow(object);
        return;
    }
    // Scheduled on the engine's timeline, dropped if the object goes first.
    Link<GameObject> target(object);
    e->ScheduleDestroy([this, target] {
        if (GameObject* g = target.get()) DestroyNow(g);
    }, delay);
}

void Scene::Destroy(Behaviour* component, double delay) {
    if (!component || component->destroyed_) return;
    Engine* e = Engine::TryGet();
    if (!e) {
        DestroyNow(component);
        return;
    }
    Link<Behaviour> target(component);
    e->ScheduleDestroy([this, target] {
        if (Behaviour* b = target.get()) DestroyNow(b);
    }, delay);
}

void Scene::CollectDestroyed() {
    if (!anyDead_) return;
    anyDead_ = false;
    std::size_t kept = 0;
    for (Behaviour* b : behaviours_) {
        if (!b) continue;
        b->slot_ = static_cast<std::uint32_t>(kept);
        behaviours_[kept++] = b;
    }
    behaviours_.resize(kept);
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];
        std::size_t n = 0;
        for (Behaviour* b : list) {
            if (!b) continue;
            b->hookSlots_[k] = static_cast<std::uint32_t>(n);
            list[n++] = b;
        }
        list.resize(n);
    }
    // Only objects that lost components are compacted (a destroyed object's own go with it below).
    std::sort(withDeadComponents_.begin(), withDeadComponents_.end());
    withDeadComponents_.erase(std::unique(withDeadComponents_.begin(), withDeadComponents_.end()),
                              withDeadComponents_.end());
    for (GameObject* o : withDeadComponents_) {
        if (o->destroyed_) continue;
        auto& comps = o->components_;
        auto& types = o->componentTypes_;
        std::size_t n = 0;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            if (comps[i]->destroyed_) continue;
            if (n != i) {
                comps[n] = std::move(comps[i]);
                types[n] = types[i];
            }
            ++n;
        }
        comps.resize(n);
        types.resize(n);
    }
    withDeadComponents_.clear();
    if (!anyDeadObject_) return;
    anyDeadObject_ = false;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
}

void Scene::DestroyAll() {
    if (teardownHooks_ == 0) {
        MarkAllGone();
    } else {
        for (size_t i = 0; i < roots_.size(); ++i) DestroyTree(roots_[i]);
    }
    roots_.clear();
    behaviours_.clear();
    for (auto& list : hookLists_) list.clear();
    teardownHooks_ = 0;
    withDeadComponents_.clear();
    // One pass: each object takes its components with it, so the memory of one object is visited once.
    for (std::size_t i = 0, n = objects_.size(); i < n; ++i) {
        if (i + kPrefetchAhead < n) Prefetch(objects_[i + kPrefetchAhead].get());
        objects_[i].reset();
    }
    objects_.clear();
    anyDead_ = false;
    anyDeadObject_ = false;
    Touch();
}

// No game code runs when no component has an OnDisable or OnDestroy of its own: then the whole scene is
// taken down in one walk over its objects in the order they were made, leaving each object and component
// as the tree walk would (hidden, destroyed, links reading absent, routines and delayed calls stopped)
// before any of them is freed.
void Scene::MarkAllGone() {
    Engine* e = Engine::TryGet();
    for (std::size_t i = 0, n = objects_.size(); i < n; ++i) {
        if (i + kPrefetchAhead < n) Prefetch(objects_[i + kPrefetchAhead].get());
        GameObject& g = *objects_[i];
        if (g.destroyed_) continue;  // its components went with it
        g.shownInHierarchy_ = false;
        g.destroyed_ = true;
        for (auto& c : g.components_) {
            Behaviour& b = *c;
            b.ownerShown_ = false;
            if (b.destroyed_) continue;
            b.enabledCalled_ = false;
            b.destroyed_ = true;
            b.MarkDead();
        }
        g.MarkDead();
    }
    if (e) e->ForgetDestroyedOwners();
    anyDead_ = true;
    anyDeadObject_ = true;
    Touch();
}

void Scene::MoveRootTo(GameObject& root, Scene& other) {
    if (root.transform_.parent_) throw std::logic_error("only root objects move between scenes");
    RemoveRoot(&root);
    other.AddRoot(&root);
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = &other;
        for (auto it = objects_.begin(); it != objects_.end(); ++it)
            if (it->get() == g) {
                other.objects_.push_back(std::move(*it));
                objects_.erase(it);
                break;
            }
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            Unlist(c.get());
            other.RegisterBehaviour(c.get());
            anyDead_ = true;
        }
        for (Transform* ch : g->transform_.children_) stack.push_back(&ch->gameObject());
    }
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->shownInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->destroyed_ || r->name_ != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->shownInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->shownInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

}  // namespace gw
