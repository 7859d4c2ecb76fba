#pragma once
// A small world for tests: an engine with an empty scene, fixed frame steps and a log capture.
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace gw::test {

class TestWorld {
public:
    explicit TestWorld(double frameTime = 1.0 / 60.0);
    ~TestWorld();

    Engine& engine() { return engine_; }
    Scene& scene() { return engine_.scene(); }
    LogCapture& log() { return log_; }
    double frameTime() const { return frameTime_; }

    GameObject& Create(const std::string& name, Transform* parent = nullptr) {
        return scene().CreateObject(name, parent);
    }
    template <class T>
    T& Add(const std::string& name) {
        return Create(name).AddComponent<T>();
    }

    void Step(int frames = 1);
    // Steps whole frames until at least this much unscaled time has passed.
    void RunFor(double seconds);
    // Steps frames until pred() holds or maxFrames have run; returns whether it held.
    template <class P>
    bool StepUntil(P pred, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }

private:
    LogCapture log_;
    Engine engine_;
    double frameTime_;
};

}  // namespace gw::test
