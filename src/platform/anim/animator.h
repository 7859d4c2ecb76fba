#pragma once
// Small keyframe animation: clips move the local position, rotation (Euler degrees) or scale of named child
// transforms over time, and boolean parameters pick the clip: the first rule whose parameter has its value
// wins, else the default clip. A new clip fades in from the pose it finds. Clips, rules and parameters are
// designer fields, or come from a resource of type "AnimatorController" named by controller.
// A disabled animator holds its pose and its place in the clip.
#include <map>
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace gw {

enum class AnimProperty { Position, Rotation, Scale };
REGISTER_ENUM(AnimProperty, Position, Rotation, Scale)

struct AnimKey {
    float time = 0;
    Vec3 value{};
};
REGISTER_RECORD(AnimKey, time, value)

struct AnimCurve {
    std::string path;  // child path from the animator's object ("Boom/Arm"); empty: the object itself
    AnimProperty property = AnimProperty::Position;
    Array<AnimKey> keys;  // in time order
};
REGISTER_RECORD(AnimCurve, path, property, keys)

struct AnimClip {
    std::string name;
    bool loop = false;
    float speed = 1;
    Array<AnimCurve> curves;
    float length() const;
};
REGISTER_RECORD(AnimClip, name, loop, speed, curves)

struct AnimRule {
    std::string parameter;
    bool value = true;
    std::string clip;
};
REGISTER_RECORD(AnimRule, parameter, value, clip)

struct AnimParameter {
    std::string name;
    bool value = false;
};
REGISTER_RECORD(AnimParameter, name, value)

struct AnimatorController {
    Array<AnimParameter> parameters;
    std::string defaultClip;
    Array<AnimRule> rules;
    Array<AnimClip> clips;
};
REGISTER_RECORD(AnimatorController, parameters, defaultClip, rules, clips)

class Animator : public Behaviour {
public:
    std::string controller;  // resource name; its parts fill whatever the fields below leave empty
    Array<AnimParameter> parameters;
    std::string defaultClip;
    Array<AnimRule> rules;
    Array<AnimClip> clips;
    float speed = 1;
    float crossFade = 0.25f;  // seconds

    void SetBool(const std::string& name, bool value);
    // An unknown parameter reads false.
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    const std::string& currentClip() const { return current_; }
    float clipTime() const { return time_; }
    // A clip that does not loop has reached its end.
    bool finished() const;

    // Advances by dt seconds; the engine calls it every frame with the scaled frame time.
    void Step(float dt);

    void OnCreate() override;
    void OnFrame() override;

private:
    struct Held {
        Transform* target = nullptr;
        AnimProperty property = AnimProperty::Position;
        Vec3 value{};
        Quat rotation{};
    };
    void EnsureLoaded();
    const AnimClip* FindClip(const std::string& name) const;
    std::string ChooseClip() const;
    void Enter(const std::string& clip);
    void Apply(const AnimClip& clip, float t, float fade);

    std::map<std::string, bool> values_;
    bool loaded_ = false;
    std::string loadedController_;
    std::string current_;
    bool entered_ = false;
    float time_ = 0;
    float fadeTime_ = 0;
    std::vector<Held> from_;
};

}  // namespace gw
