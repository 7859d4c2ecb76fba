#pragma once
// A scene owns its objects. Creating, finding, cloning and destroying objects are scene operations.
#include <cstdint>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace gw {

class Behaviour;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // The active scene of the current engine.
    static Scene& Current();

    // A new object, shown, at the end of the parent's children (or of the roots).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Room for the objects and components a loader is about to add.
    void Reserve(std::size_t objects, std::size_t components);
    // A copy of a template object and its subtree: designer fields of registered components are copied and
    // links inside the subtree point at the copies. The copy is placed under parent (root when null) with
    // the template's local placement.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

    // At the end of the frame (or after delaySeconds of scaled time).
    void Destroy(GameObject* object, double delaySeconds = 0);
    void Destroy(Behaviour* component, double delaySeconds = 0);
    // At once: hooks run and links read absent immediately; memory is released at the end of the frame.
    void DestroyNow(GameObject* object);
    void DestroyNow(Behaviour* component);

    // The first shown object with this name; null if none.
    GameObject* Find(std::string_view name) const;
    // By path from a root ("Canvas/Panel/StartButton"), hidden objects included; null if none.
    GameObject* FindPath(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // Components of a type on every object of the scene (shown ones unless asked).
    // Kept per type until the hierarchy changes: game code asks every frame.
    template <class T>
    std::vector<T*> FindAll(bool includeHidden = false) const {
        FoundAll& found = foundAll_[detail::TypeNumberOf<T>() * 2 + (includeHidden ? 1 : 0)];
        if (found.version != hierarchyVersion_) {
            std::vector<T*> fresh;
            for (GameObject* r : roots_) r->CollectInChildren<T>(fresh, includeHidden);
            found.items.assign(fresh.begin(), fresh.end());
            found.version = hierarchyVersion_;
        }
        std::vector<T*> out;
        out.reserve(found.items.size());
        for (void* p : found.items) out.push_back(static_cast<T*>(p));
        return out;
    }
    template <class T>
    T* FindFirst(bool includeHidden = false) const {
        for (GameObject* r : roots_)
            if (T* c = r->GetComponentInChildren<T>(includeHidden)) return c;
        return nullptr;
    }

    // A suspended scene keeps every object hidden in the hierarchy (no hooks run) until Unsuspend, which
    // shows the objects that are shown and runs their creation and enable hooks. Loaders build suspended.
    bool suspended() const { return suspended_; }
    void Suspend();
    void Unsuspend();

    const std::vector<GameObject*>& roots() const { return roots_; }
    // Changes (to a number no scene of this process had before) whenever objects are added, removed, shown, hidden, re-parented or re-ordered, or components
    // are added, removed, enabled or disabled; caches of the hierarchy (the UI tree) compare it.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }

    // Every behaviour of the scene in the order it was attached (entries of destroyed ones are null
    // until the end of the frame).
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    // The same, only those whose type has its own OnFrame, OnAfterFrame or OnPhysicsStep: the frame loops
    // walk these, so components without per-frame work cost nothing per frame.
    enum class Hook { Frame, AfterFrame, PhysicsStep };
    const std::vector<Behaviour*>& withHook(Hook hook) const { return hookLists_[static_cast<int>(hook)]; }

    // Moves a root object (and its subtree) into another scene, keeping its state; used for objects that
    // survive scene loads.
    void MoveRootTo(GameObject& root, Scene& other);
    // Releases what was destroyed; the engine calls it at the end of every frame.
    void CollectDestroyed();
    // Hides nothing, destroys everything: each component gets OnDisable and OnDestroy.
    void DestroyAll();

private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;
    void Touch();
    void AddRoot(GameObject* g, int index = -1);
    void RemoveRoot(GameObject* g);
    void RegisterBehaviour(Behaviour* b);
    void DestroyTree(GameObject* g);
    void DestroyComponent(Behaviour* b);
    GameObject& CloneTree(const GameObject& src, Transform* parent, std::vector<std::pair<const Object*, Object*>>& map);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> hookLists_[3];
    std::size_t teardownHooks_ = 0;  // listed behaviours whose type has its own OnDisable or OnDestroy
    void Unlist(Behaviour* b);
    void MarkAllGone();
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Behaviour>> deadComponents_;
    bool anyDead_ = false;
    bool anyDeadObject_ = false;
    std::vector<GameObject*> withDeadComponents_;  // compacted at the frame end
    std::uint64_t hierarchyVersion_ = 0;
    struct FoundAll {
        std::uint64_t version = 0;
        std::vector<void*> items;
    };
    mutable std::unordered_map<std::uint64_t, FoundAll> foundAll_;
    bool suspended_ = false;
};

}  // namespace gw
