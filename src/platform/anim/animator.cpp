/*
 * Plays keyframe clips on a transform hierarchy, with boolean parameters choosing the clip. Each
 * Step loads the controller if needed, picks the wanted clip, enters it if it differs from the
 * current one, advances the time and applies the pose. Enter records the pose it finds in from_,
 * and Apply blends from that until the fade is complete.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace gw {

namespace {

Vec3 Sample(const Array<AnimKey>& keys, float t) {
    if (keys.empty()) return {};
    // Outside the keyed range the nearest end key holds. Between keys at 0 and 2 seconds with
    // values 0 and 10, a time of 0.5 gives 2.5.
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& b = keys.at(i);
        if (t <= b.time) {
            const AnimKey& a = keys.at(i - 1);
            float span = b.time - a.time;
            // Keys at practically the same time act as a jump; interpolating would divide by
            // almost zero.
            return span > 1e-6f ? Lerp(a.value, b.value, (t - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

Transform* Resolve(Transform& root, const std::string& path) {
    return path.empty() ? &root : root.Find(path);
}

}  // namespace

float AnimClip::length() const {
    float len = 0;
    for (const AnimCurve& c : curves)
        if (!c.keys.empty()) len = std::max(len, c.keys.back().time);
    return len;
}

void Animator::OnCreate() {
    EnsureLoaded();
}

void Animator::EnsureLoaded() {
    // Loaded once per controller name, so a controller set after creation still takes effect.
    if (loaded_ && loadedController_ == controller) return;
    // Marked before loading, so a controller that fails is reported once and not on every frame.
    loaded_ = true;
    loadedController_ = controller;
    if (!controller.empty()) {
        if (auto c = Resources::Load<AnimatorController>(controller)) {
            if (parameters.empty()) parameters = c->parameters;
            if (defaultClip.empty()) defaultClip = c->defaultClip;
            if (rules.empty()) rules = c->rules;
            if (clips.empty()) clips = c->clips;
        } else {
            log::Error("Animator on {}: controller \"{}\" could not be loaded", gameObject().path(),
                       controller);
        }
    }
    // emplace keeps a value that is already there, so what SetBool stored before the load wins
    // over the default.
    for (const AnimParameter& p : parameters) values_.emplace(p.name, p.value);
}

void Animator::SetBool(const std::string& name, bool value) {
    if (attached()) EnsureLoaded();
    values_[name] = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second;
}

bool Animator::HasParameter(const std::string& name) const {
    return values_.count(name) != 0;
}

const AnimClip* Animator::FindClip(const std::string& name) const {
    for (const AnimClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

std::string Animator::ChooseClip() const {
    // Rule order is priority. An unknown parameter reads false and therefore matches a rule that
    // wants false.
    for (const AnimRule& r : rules)
        if (GetBool(r.parameter) == r.value) return r.clip;
    return defaultClip;
}

bool Animator::finished() const {
    const AnimClip* c = FindClip(current_);
    // Step clamps the time to exactly the clip's length, so the comparison does become true. A
    // missing clip counts as finished.
    return !c || (!c->loop && time_ >= c->length());
}

void Animator::Enter(const std::string& name) {
    // The name is kept even if no such clip exists, so Step does not enter it and log the error
    // again each frame.
    current_ = name;
    entered_ = true;
    time_ = 0;
    fadeTime_ = 0;
    from_.clear();
    const AnimClip* clip = FindClip(name);
    if (!clip) {
        if (!name.empty()) log::Error("Animator on {}: no clip \"{}\"", gameObject().path(), name);
        return;
    }
    // The pose the new clip fades in from.
    for (const AnimCurve& c : clip->curves) {
        Transform* t = Resolve(transform(), c.path);
        if (!t) {
            log::Error("Animator on {}: clip \"{}\" moves \"{}\", which is not there", gameObject().path(),
                       name, c.path);
            continue;
        }
        Held h{t, c.property, {}, {}};
        if (c.property == AnimProperty::Position) h.value = t->localPosition();
        if (c.property == AnimProperty::Scale) h.value = t->localScale();
        if (c.property == AnimProperty::Rotation) h.rotation = t->localRotation();
        from_.push_back(h);
    }
}

void Animator::Apply(const AnimClip& clip, float t, float fade) {
    for (const AnimCurve& c : clip.curves) {
        Transform* target = Resolve(transform(), c.path);
        if (!target || c.keys.empty()) continue;
        Vec3 v = Sample(c.keys, t);
        // Stays null once the fade is over or when no starting pose was recorded; the sampled
        // value is then applied directly.
        const Held* from = nullptr;
        if (fade < 1)
            for (const Held& h : from_)
                if (h.target == target && h.property == c.property) from = &h;
        switch (c.property) {
            case AnimProperty::Position:
                target->SetLocalPosition(from ? Lerp(from->value, v, fade) : v);
                break;
            case AnimProperty::Scale:
                target->SetLocalScale(from ? Lerp(from->value, v, fade) : v);
                break;
            case AnimProperty::Rotation: {
                // The keys are interpolated as Euler angles; only the cross-fade works on
                // quaternions.
                Quat q = Quat::Euler(v);
                target->SetLocalRotation(from ? Quat::Slerp(from->rotation, q, fade) : q);
                break;
            }
        }
    }
}

void Animator::Step(float dt) {
    EnsureLoaded();
    std::string want = ChooseClip();
    // entered_ covers the first step, when an empty wanted name would equal the initial current_.
    if (!entered_ || want != current_) Enter(want);
    const AnimClip* clip = FindClip(current_);
    if (!clip) return;
    float len = clip->length();
    float advance = dt * speed * clip->speed;
    time_ += advance;
    // The fade runs on plain dt, so its length does not depend on the playback speed.
    fadeTime_ += dt;
    if (clip->loop && len > 0) {
        while (time_ > len) time_ -= len;
    } else {
        // Holds a non-looping clip at its last pose; a looping clip of zero length also lands here
        // and stays at 0.
        time_ = std::clamp(time_, 0.0f, len);
    }
    // With a cross-fade of 0.25 seconds, 0.1 seconds in gives 0.4. A cross-fade of zero switches
    // at once and avoids the division.
    float fade = crossFade > 0 ? std::min(fadeTime_ / crossFade, 1.0f) : 1.0f;
    Apply(*clip, time_, fade);
}

void Animator::OnFrame() {
    Step(Time::deltaTime());
}

REGISTER_COMPONENT(Animator, controller, parameters, defaultClip, rules, clips, speed, crossFade);

}  // namespace gw
