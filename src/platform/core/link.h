#pragma once
// Weak references to scene objects and components. A destroyed target reads as absent; using an absent
// link through -> or * throws MissingLink (the engine logs it and that one call fails).
#include <memory>
#include <stdexcept>
#include <string>

namespace gw {

class GameObject;
class Transform;
class Behaviour;

struct LifeToken {
    bool alive = true;
};

class MissingLink : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Anything a link can point at: game objects and components.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { token_->alive = false; }

    bool alive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

protected:
    void MarkDead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_;
};

namespace detail {
GameObject* GameObjectOf(Transform* t);
Transform* TransformOf(GameObject* g);
const std::shared_ptr<LifeToken>& TokenOf(GameObject* g);
}  // namespace detail

template <class T>
class Link {
public:
    Link() = default;
    Link(std::nullptr_t) {}
    Link(T* target) { Set(target); }
    Link& operator=(T* target) { Set(target); return *this; }

    T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return Require(); }
    T& operator*() const { return *Require(); }
    bool operator==(const Link& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void Reset() { ptr_ = nullptr; token_.reset(); }

    T* Require() const {
        T* p = get();
        if (!p) throw MissingLink(std::string("missing link to ") + kWhat);
        return p;
    }

private:
    static constexpr const char* kWhat = "an object";
    void Set(T* target) {
        ptr_ = target;
        if (!target) {
            token_.reset();
        } else if constexpr (std::is_same_v<T, Transform>) {
            token_ = detail::TokenOf(detail::GameObjectOf(target));
        } else {
            token_ = target->token();
        }
    }
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace gw
