#pragma once
// Designer-wired showing and hiding of objects: when others are shown, after a delay, or whenever this
// object is enabled.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class EnableWhenAllEnable : public Behaviour {
public:
    Array<Link<GameObject>> ToCheck;
    Array<Link<GameObject>> ToEnable;
    bool SelfDestructAfter = false;

    void OnAfterFrame() override;
};

class EnableAfterDelay : public Behaviour {
public:
    Array<Link<GameObject>> Objects;
    float Delay = 0;

    void OnStart() override;
    void Enable();
};

class DisableOnEnable : public Behaviour {
public:
    Array<Link<GameObject>> ToDisable;

    void OnEnable() override;
};

}  // namespace gw
