#include "app/runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "app/quit_signals.h"
#include "platform/core/clock.h"
#include "platform/core/compat.h"
#include "platform/core/engine.h"
#include "platform/core/frame_loop.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/data_folders.h"
#include "platform/storage/player_state.h"
#include "platform/storage/player_state_system.h"

namespace gw {

struct Runner::Impl {
    RunnerOptions options;
    DataFolders folders;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PlayerStateSystem> store;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::unique_ptr<autopilot::Autopilot> autopilot;
    bool headless = false;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    long long frame = 0;
    double elapsed = 0;
    int quitSignal = 0;
    // Drawn runs: the real time between frames once the first seconds' loading and uploads are past,
    // reported when the run ends.
    static constexpr double kFrameTimesFrom = 3;
    std::vector<double> frameMs;

    void ReportFrameTimes();

    // One frame; false when the run is over.
    bool Step();
};

Runner::Runner(RunnerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Runner::~Runner() {
    if (impl_->engine) impl_->engine->Shutdown();
    impl_->engine.reset();
    log::CloseFile();
}

int Runner::Run() {
    Impl& s = *impl_;
    const RunnerOptions& o = s.options;
    // From the start, so a signal during start-up also ends the game in order at the first frame.
    const QuitSignalsInstalled signals;
    // A full or read-only data folder must not stop a phone game: it runs with the log on the console and
    // the player state in memory (the store keeps trying to save, and the player is told on screen).
    std::string folderProblem;
    try {
        s.folders = DataFolders::Prepare(o.dataDir, o.assetsDir);
    } catch (const std::runtime_error& e) {
        s.folders = DataFolders::Resolve(o.dataDir, o.assetsDir);
        folderProblem = e.what();
    }
    DataFolders::SetCurrent(s.folders);
    if (o.logFile || folderProblem.empty())
        log::OpenFile(o.logFile ? *o.logFile : (s.folders.persistent / "log.txt").string());
    if (!folderProblem.empty()) log::Error("{}; the log goes to the console only", folderProblem);
    if (o.seed) Random::Seed(*o.seed);

    s.engine = std::make_unique<Engine>();
    if (o.now) Clock::Set(*o.now);
    PlayerState::OpenShared(s.folders.persistent);
    s.store = std::make_unique<PlayerStateSystem>();
    s.engine->AddSystem(s.store.get());

    RunConfig config;
    config.headless = o.headless || !DisplayAvailable();
    config.assets = s.folders.assets;
    config.dataFolder = s.folders.persistent;
    config.startScene = o.scene;
    config.inputFile = o.inputFile;
    config.screenshots = o.screenshots;
    // A request that never comes due asks a headless renderer for its off-screen context, so the
    // autopilot's own captures are drawn.
    if (o.autopilotShots)
        config.screenshots.push_back({std::numeric_limits<double>::infinity(), "unused.png"});
    config.autopilot = o.autopilot;
    if (o.screenWidth) config.screenWidth = *o.screenWidth;
    if (o.screenHeight) config.screenHeight = *o.screenHeight;
    config.highQuality = o.highQuality;
    config.timeOfDay = o.timeOfDay;
    config.gles = o.gles || compat::kGlesOnly;
    config.unpaced = o.unpaced;
    RunConfig::SetCurrent(config);
    s.systems = SystemRegistry::CreateAll(config);
    for (auto& sys : s.systems) s.engine->AddSystem(sys.get());
    if (o.autopilot) {
        // Started in the gameplay scene it plays the stored level once; otherwise all six from the menus.
        autopilot::Plan plan;
        plan.singleLevel = o.scene && *o.scene == "Gameplay";
        // Relative to where the game was started, not to the data folder as other captures are.
        if (o.autopilotShots) plan.shots = std::filesystem::absolute(*o.autopilotShots).string();
        s.autopilot = std::make_unique<autopilot::Autopilot>(plan);
        s.engine->AddSystem(s.autopilot.get());
    }
    // Until a scene system takes over the start scene, the run begins in an empty one.
    if (s.engine->scene().name() == "Empty" && !s.engine->GetSystem<SceneManager>())
        s.engine->ActivateScene(std::make_unique<Scene>(o.scene ? *o.scene : "Empty"));

    // Headless runs use a fixed frame time and go as fast as the CPU allows; windowed runs follow the
    // display (the window's buffer swap waits for vsync) and measure real frame times.
    s.headless = config.headless;
    Impl* state = &s;
    FrameLoopOptions loop;
    loop.asFastAsPossible = config.headless;
    return RunFrameLoop([state] { return state->Step(); },
                        [state] {
                            state->ReportFrameTimes();
                            state->engine->Shutdown();
                            // A quit asked for by a signal is an orderly end, whatever the autopilot had
                            // still to do.
                            if (state->quitSignal) return 0;
                            return state->autopilot ? state->autopilot->exitStatus() : 0;
                        },
                        loop);
}

bool Runner::Impl::Step() {
    if (engine->quitRequested()) return false;
    if (options.frames && frame >= *options.frames) return false;
    if (options.seconds && elapsed >= *options.seconds - 1e-9) return false;
    const double fixedFrame = 1.0 / 60.0;
    if ((quitSignal = ReceivedQuitSignal())) {
        log::Info("Quit on {}", QuitSignalName(quitSignal));
        return false;
    }
    double dt = fixedFrame;
    if (!headless) {
        auto now = std::chrono::steady_clock::now();
        dt = frame == 0 ? fixedFrame : std::chrono::duration<double>(now - last).count();
        if (frame > 0 && elapsed >= kFrameTimesFrom) frameMs.push_back(dt * 1000);
        dt = std::min(dt, 0.1);  // a stall (a dragged window) is not a leap in game time
        last = now;
    }
    engine->Frame(dt);
    elapsed += dt;
    ++frame;
    return true;
}

void Runner::Impl::ReportFrameTimes() {
    if (frameMs.empty()) return;
    std::vector<double> t = frameMs;
    std::sort(t.begin(), t.end());
    const auto at = [&](double q) { return t[static_cast<size_t>(q * static_cast<double>(t.size() - 1) + 0.5)]; };
    log::Info("Frame times after the first {:.0f} s: {} frames, median {:.2f} ms (10% {:.2f}, 90% {:.2f})",
              kFrameTimesFrom, t.size(), at(0.5), at(0.1), at(0.9));
}

}  // namespace gw
