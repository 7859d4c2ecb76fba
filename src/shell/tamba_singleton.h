#pragma once
// A component whose object survives scene changes, one per run: later copies destroy themselves.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class TambaSingleton : public Behaviour {
public:
    static inline Link<TambaSingleton> instance;

    void OnCreate() override;
    // The surviving instance: the recorded one, else the first in the scene, else a new object.
    static TambaSingleton& Instance();
};

}  // namespace gw
