#include "app/runner.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/storage/data_folders.h"
#include "platform/storage/player_state.h"
#include "platform/storage/player_state_system.h"

namespace gw {

struct Runner::Impl {
    RunnerOptions options;
    DataFolders folders;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<PlayerStateSystem> store;
};

Runner::Runner(RunnerOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

Runner::~Runner() {
    if (impl_->engine) impl_->engine->Shutdown();
    impl_->engine.reset();
    log::CloseFile();
}

int Runner::Run() {
    Impl& s = *impl_;
    const RunnerOptions& o = s.options;
    s.folders = DataFolders::Prepare(o.dataDir, o.assetsDir);
    DataFolders::SetCurrent(s.folders);
    log::OpenFile(o.logFile ? *o.logFile : (s.folders.persistent / "log.txt").string());
    if (o.seed) Random::Seed(*o.seed);

    s.engine = std::make_unique<Engine>();
    if (o.now) Clock::Set(*o.now);
    PlayerState::OpenShared(s.folders.persistent);
    s.store = std::make_unique<PlayerStateSystem>();
    s.engine->AddSystem(s.store.get());

    s.engine->ActivateScene(std::make_unique<Scene>(o.scene ? *o.scene : "Empty"));

    // Headless runs use a fixed frame time and go as fast as the CPU allows.
    const double frameTime = 1.0 / 60.0;
    long long frame = 0;
    while (!s.engine->quitRequested()) {
        if (o.frames && frame >= *o.frames) break;
        if (o.seconds && static_cast<double>(frame) * frameTime >= *o.seconds - 1e-9) break;
        s.engine->Frame(frameTime);
        ++frame;
        if (!o.frames && !o.seconds && frame >= 600) break;  // until windowed runs exist: 10 s
    }
    s.engine->Shutdown();
    return 0;
}

}  // namespace gw
