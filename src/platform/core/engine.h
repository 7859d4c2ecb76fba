#pragma once
// The engine: the active scene, the clocks, the systems and one frame.
//
// One frame: systems' OnBeginFrame (input, web polling) → fixed physics steps (each: every OnPhysicsStep,
// then the systems' step: world step, trigger and collision events) → pending OnStarts → every OnFrame →
// routines and delayed calls whose wait has ended, in the order their waits end → every OnAfterFrame →
// destroy what was marked → systems' OnRender.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/system.h"

namespace gw {

class Behaviour;
struct RoutineState;

class Engine {
public:
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr int kMaxPhysicsStepsPerFrame = 8;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the newest one alive). Throws std::logic_error when there is none.
    static Engine& Get();
    static Engine* TryGet();

    // Systems are not owned; they must outlive their registration.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    // Looked up once per type while the systems stay the same (physics queries ask every call).
    template <class T>
    T* GetSystem() const {
        const detail::TypeNumber n = detail::TypeNumberOf<T>();
        if (n >= systemLookups_.size()) systemLookups_.resize(n + 1);
        SystemLookup& l = systemLookups_[n];
        if (l.version != systemsVersion_) {
            T* found = nullptr;
            for (EngineSystem* s : systems_)
                if ((found = dynamic_cast<T*>(s))) break;
            l = {systemsVersion_, found};
        }
        return static_cast<T*>(l.found);
    }

    // A system the engine makes on the first ask and owns to its end, for state that lasts as long as the run
    // (each new engine starts with a fresh one).
    template <class T>
    T& OwnedSystem() {
        if (T* s = GetSystem<T>()) return *s;
        auto made = std::make_unique<T>();
        T& ref = *made;
        Own(std::move(made));
        return ref;
    }
    void Own(std::unique_ptr<EngineSystem> system);

    Scene& scene() { return *scene_; }
    // Makes next the active scene: objects kept on scene load move into it, the old scene is destroyed,
    // next's objects are shown, "Scene loaded: NAME" is logged and systems are told.
    void ActivateScene(std::unique_ptr<Scene> next);

    // Runs one frame that lasted unscaledDelta seconds.
    void Frame(double unscaledDelta);
    void Pause();
    void Resume();
    bool paused() const { return paused_; }
    // True from the start of Frame to its end (systems' hooks included).
    bool inFrame() const { return inFrame_; }
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Tells systems the game is ending (the store flushes). Idempotent.
    void Shutdown();

    // Clocks. The scaled clock advances by the frame time times the time scale.
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    // Inside OnPhysicsStep the fixed step, else the last frame's scaled time.
    float deltaTime() const { return inPhysicsStep_ ? static_cast<float>(kFixedDeltaTime) : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    int physicsStepsLastFrame() const { return stepsLastFrame_; }

    // Runs f, logging an escaping exception with the component's object and type; true when f returned.
    template <class F>
    bool Guard(const Behaviour* b, const char* what, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            ReportFailure(b, what, e.what());
        } catch (...) {
            ReportFailure(b, what, "unknown exception");
        }
        return false;
    }
    static void ReportFailure(const Behaviour* b, const char* what, const char* message);

    // Internal: used by Behaviour and the routine awaiters.
    RoutineId StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Behaviour* owner);
    int RoutineCount(const Behaviour* owner) const;
    void ScheduleCall(Behaviour& owner, std::uintptr_t key, std::function<void()> fn, double delay, double repeat);
    void CancelCalls(const Behaviour* owner, std::uintptr_t key);
    // Stops the routines and delayed calls of every component marked destroyed, in one pass over each list:
    // a whole scene going asks once instead of once per component.
    void ForgetDestroyedOwners();
    bool HasCalls(const Behaviour* owner, std::uintptr_t key) const;
    void QueueStart(Behaviour* b);
    // A routine that has just set what it waits for goes to sleep until then.
    void Park(RoutineState* s);
    // Runs fn at the end of this frame, or at the end of the frame in which delay scaled seconds have passed.
    void ScheduleDestroy(std::function<void()> fn, double delay);
    std::uint64_t NextSeq() { return ++seq_; }

private:
    struct Timer;
    void RunStarts();
    static bool RunsHooks(const Behaviour& b);
    void RunScheduled();
    void Resume(RoutineState& s);
    // Marks s stopped and queues it for the clean-up at the end of the frame, which visits only those.
    void MarkStopped(RoutineState& s);
    void CollectRoutines();
    // s has left its wait list: a collected one goes now.
    void Unlisted(RoutineState& s);
    void Free(RoutineState& s);
    void CompactWaits();

    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;  // declared first: they outlive the scene
    std::unique_ptr<Scene> scene_;
    std::vector<EngineSystem*> systems_;
    struct SystemLookup {
        std::uint64_t version = 0;  // of systems_ when found was looked up; 0 never matches
        void* found = nullptr;
    };
    mutable std::vector<SystemLookup> systemLookups_;
    std::uint64_t systemsVersion_ = 1;
    float timeScale_ = 1.0f;
    double time_ = 0;
    double unscaledTime_ = 0;
    double physicsAccumulator_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    std::uint64_t frameCount_ = 0;
    int stepsLastFrame_ = 0;
    bool inPhysicsStep_ = false;
    bool inFrame_ = false;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    std::uint64_t seq_ = 0;
    RoutineId nextRoutineId_ = 1;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    // The routines each component started, so stopping them (on hide or destroy) visits only those.
    std::unordered_map<const Behaviour*, std::vector<RoutineState*>> routinesByOwner_;
    RoutineState* running_ = nullptr;
    std::vector<RoutineState*> stopping_;  // stopped since the last collection
    // Collected routines still on a timed wait's heap: they leave it when they come due, or all at once when
    // they grow to half of the heaps.
    std::size_t waitingCollected_ = 0;
    // Sleeping routines by what they wait for, so a frame visits only those whose wait may have ended.
    struct Parked {
        double at;
        std::uint64_t seq;
        RoutineState* routine;
    };
    std::vector<RoutineState*> nextFrame_;  // in the order they went to sleep
    std::vector<Parked> scaledWaits_;       // heaps, soonest first
    std::vector<Parked> unscaledWaits_;
    std::vector<RoutineState*> untilWaits_;
    std::vector<RoutineState*> untilChecked_;  // kept between frames: no allocation per frame
    std::vector<std::unique_ptr<Timer>> timers_;
    struct Ready {
        double at;
        std::uint64_t seq;
        RoutineState* routine;
        Timer* timer;
    };
    std::vector<Ready> ready_;
    std::vector<std::pair<Behaviour*, std::shared_ptr<LifeToken>>> pendingStarts_;
    std::vector<std::function<void()>> endOfFrame_;
    Engine* previous_ = nullptr;
};

// Class-level access to the current engine's clocks, for game code.
struct Time {
    static float timeScale() { return Engine::Get().timeScale(); }
    static void SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
    static double time() { return Engine::Get().time(); }
    static double unscaledTime() { return Engine::Get().unscaledTime(); }
    static float deltaTime() { return Engine::Get().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::Get().unscaledDeltaTime(); }
    static float fixedDeltaTime() { return static_cast<float>(Engine::kFixedDeltaTime); }
    static std::uint64_t frameCount() { return Engine::Get().frameCount(); }
};

}  // namespace gw
