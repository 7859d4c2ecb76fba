/*
 * Defines the components, enum and record that the scene files name, so that loaded values can be
 * read back from plain members. The enum and record are registered here, the components in a test
 * source. Kitchen receives values and links, Target notes the calls made by Kitchen's event, and
 * Counter shows whether hooks ran.
 */
#pragma once
// Components with every kind of designer field, for the scene file tests.
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/reflect.h"

namespace gw::scene_test {

enum class Mode { Quiet, Loud };
REGISTER_ENUM(Mode, Quiet, Loud)

struct Tuning {
    float speed = 0;
    std::string name;
    Mode mode = Mode::Quiet;
};
REGISTER_RECORD(Tuning, speed, name, mode)

class Target : public Behaviour {
public:
    std::string label;
    int pings = 0;
    int taken = 0;
    std::string said;
    Link<GameObject> pointed;
    void Ping() { ++pings; }
    // Adds instead of storing, so a second call would show: 7 twice gives 14.
    void Take(int n) { taken += n; }
    void Say(std::string s) { said = s; }
    void Point(GameObject* g) { pointed = g; }
};

class Kitchen : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float ratio = 0;
    double precise = 0;
    std::string title;
    Vec2 v2{};
    Vec3 v3{};
    Vec4 v4{};
    Color tint{};
    Color plainTint{};
    Mode mode = Mode::Quiet;
    Link<GameObject> self;
    Link<Transform> place;
    Link<Target> part;
    Link<Target> anyPart;
    Link<GameObject> nobody;
    Array<int> numbers;
    Array<Link<GameObject>> objects;
    Tuning tuning;
    Array<Tuning> tunings;
    Event onPress;
};

// Counts creation hooks: a refused file must run none.
class Counter : public Behaviour {
public:
    // Shared by all worlds, so a test sets it to zero first.
    static inline int created = 0;
    void OnCreate() override { ++created; }
};

}  // namespace gw::scene_test
