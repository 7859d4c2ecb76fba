/*
 * Replaces the running scene by three routes that share one manager: a direct load, a queue of
 * asynchronous loads, and a scene prepared ahead of being asked for. Load and LoadAsync mostly
 * record the request, and OnRender does the work in a fixed order: the pending direct load, one
 * stage of the front asynchronous load, then preparation ahead. Both kinds of load first try
 * TakeAhead, which hands over the prepared scene when the names match. Every route ends in
 * Engine::ActivateScene, and a refused file stops before it, so the current scene stays.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <chrono>

#include "platform/core/engine.h"
#include "platform/core/compat.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_loader.h"

namespace gw {

namespace {
// Share of an asynchronous load taken by reading the file; making the objects fills the rest up to 0.9.
constexpr float kParsedProgress = 0.3f;
// Also marks a stage: StepAsync keeps building while progress is below this value and considers
// activation once it is reached.
constexpr float kLoadedProgress = 0.9f;
constexpr int kFramesBeforePrefetch = 3;

// Ids start at 1 and are not reused after a removal.
struct Warmers {
    int next = 1;
    std::vector<std::pair<int, SceneManager::PrefetchWarmer>> list;
};
// One list for the whole process, not one per manager; being a function-local static, it exists
// from the first call, even one made during static initialisation.
Warmers& TheWarmers() {
    static Warmers w;
    return w;
}
}  // namespace

int SceneManager::AddPrefetchWarmer(PrefetchWarmer warmer) {
    Warmers& w = TheWarmers();
    const int id = w.next++;
    w.list.emplace_back(id, std::move(warmer));
    return id;
}

// An unknown id changes nothing. Pieces the warmer has already queued for a prepared scene stay
// queued, so what they use must outlive this call.
void SceneManager::RemovePrefetchWarmer(int id) {
    std::erase_if(TheWarmers().list, [&](const auto& w) { return w.first == id; });
}

REGISTER_SYSTEM(SceneManager, 300, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    auto manager = std::make_unique<SceneManager>(config.assets, config.startScene);
    manager->SetFrameExact(config.headless);
    // Headless runs replay by frames and draw nothing: each scene is built when it is asked for.
    manager->SetPrefetch(!config.headless);
    if (!config.dataFolder.empty()) manager->SetCacheFolder(scene_files::CacheFolder(config.dataFolder));
    return manager;
});

SceneManager::SceneManager(std::filesystem::path assets, std::optional<std::string> startScene)
    : assets_(std::move(assets)), startScene_(std::move(startScene)) {
    // The build list comes first: if only the prefetch table is refused, build_ is kept and scenes
    // still load, just without preparation ahead. If the build list is refused, both stay empty
    // and InBuild rejects every name.
    try {
        build_ = scene_files::ReadBuildList(assets_);
        prefetchTable_ = scene_files::ReadPrefetchTable(assets_);
    } catch (const SceneFileError& e) {
        log::Error(e.what());
    }
}

SceneManager::~SceneManager() {
    // A parse still running on its worker is waited for by its future.
    async_.clear();
}

SceneManager* SceneManager::Current() {
    Engine* e = Engine::TryGet();
    return e ? e->GetSystem<SceneManager>() : nullptr;
}

void SceneManager::LoadScene(const std::string& name) {
    if (SceneManager* m = Current()) {
        m->Load(name);
    } else {
        log::Error("Cannot load scene \"{}\": no scene manager is running", name);
    }
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
    if (SceneManager* m = Current()) return m->LoadAsync(name);
    log::Error("Cannot load scene \"{}\": no scene manager is running", name);
    return nullptr;
}

bool SceneManager::InBuild(const std::string& name) const {
    return std::find(build_.begin(), build_.end(), name) != build_.end();
}

bool SceneManager::Load(const std::string& name) {
    started_ = true;  // a scene asked for before the first frame replaces the start scene
    if (!InBuild(name)) {
        log::Error("Cannot load scene \"{}\": it is not in the build", name);
        return false;
    }
    // Mid-frame the frame loop still walks the current scene; swap it once the frame is over.
    Engine* engine = Engine::TryGet();
    // There is one pending slot, so of several loads asked for in the same frame the last one
    // wins.
    if (engine && engine->inFrame()) {
        pendingLoad_ = name;
    } else {
        LoadNow(name);
    }
    return true;
}

// If the prepared scene failed to finish, TakeAhead gives null and the files are read again here.
void SceneManager::LoadNow(const std::string& name) {
    std::unique_ptr<Scene> scene = TakeAhead(name);
    try {
        if (!scene) scene = scene_files::LoadScene(assets_, name, cacheFolder_);
    } catch (const SceneFileError& e) {
        log::Error(e.what());
        return;
    }
    Engine::Get().ActivateScene(std::move(scene));
}

// Each load starts parsing right away, but only the front of the queue is built and activated, so
// loads finish in the order they were asked for. If the scene is being prepared ahead, TakeAhead
// completes its build inside this call.
std::shared_ptr<AsyncSceneLoad> SceneManager::LoadAsync(const std::string& name) {
    started_ = true;
    if (!InBuild(name)) {
        log::Error("Cannot load scene \"{}\": it is not in the build", name);
        return nullptr;
    }
    Pending p;
    p.op = std::make_shared<AsyncSceneLoad>(name);
    if (std::unique_ptr<Scene> ready = TakeAhead(name)) {
        // Built already: the load has only its activation left.
        p.ready = std::move(ready);
        p.op->progress_ = kLoadedProgress;
        async_.push_back(std::move(p));
        return async_.back().op;
    }
    // Parsing runs on a worker thread where there are threads; otherwise in the frame that builds the scene.
    const auto where = compat::kThreads ? std::launch::async : std::launch::deferred;
    // The lambda holds copies, so the worker never touches the manager's members.
    p.parsing = std::async(where, [assets = assets_, cache = cacheFolder_, name] {
        return scene_files::ParseScene(assets, name, cache);
    });
    async_.push_back(std::move(p));
    return async_.back().op;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::currentAsyncLoad() const {
    return async_.empty() ? nullptr : async_.front().op;
}

void SceneManager::OnBeginFrame() {
    if (!started_) {
        // Set before loading, so a start scene that fails is not tried again each frame.
        started_ = true;
        if (startScene_) {
            if (InBuild(*startScene_)) {
                LoadNow(*startScene_);  // no hook has run yet this frame: it can go in at once
            } else {
                Load(*startScene_);  // refused, with the error
            }
        } else if (!build_.empty()) {
            LoadNow(build_.front());
        } else {
            log::Error("No start scene: the build lists no scenes");
        }
    }
}

// Sets done as well as failed, so code polling isDone() stops waiting. The caller still has to
// remove the entry from the queue.
void SceneManager::Fail(Pending& p, const std::string& error) {
    log::Error(error);
    p.op->failed_ = true;
    p.op->done_ = true;
}

// Advances the front load by one stage per call. With 100 units at 64 per frame: one call picks up
// the parse (0.3), the next builds 64 (0.3 + 0.6 * 0.64 = 0.684), the next finishes (0.9), and a
// fourth activates.
void SceneManager::StepAsync() {
    if (async_.empty()) return;
    Pending& p = async_.front();
    AsyncSceneLoad& op = *p.op;
    if (!p.build && !p.ready) {
        // Frame-exact runs skip this poll and block in get(). A deferred parse never reports
        // timeout, so get() runs it here.
        if (!frameExact_ && p.parsing.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
        try {
            p.build = std::make_unique<SceneBuild>(p.parsing.get());
        } catch (const SceneFileError& e) {
            Fail(p, e.what());
            async_.pop_front();
            return;
        }
        op.progress_ = kParsedProgress;
        return;
    }
    if (!p.ready && op.progress_ < kLoadedProgress) {
        try {
            bool finished = p.build->Step(unitsPerFrame_);
            int total = std::max(1, p.build->unitsTotal());
            op.progress_ = finished ? kLoadedProgress
                                    : kParsedProgress + (kLoadedProgress - kParsedProgress) *
                                                            static_cast<float>(p.build->unitsDone()) /
                                                            static_cast<float>(total);
            // Reaching 0.9 with work left would make the next call skip building and take an
            // incomplete scene.
            if (!finished && op.progress_ >= kLoadedProgress) op.progress_ = kLoadedProgress - 0.001f;
        } catch (const SceneFileError& e) {
            Fail(p, e.what());
            async_.pop_front();
            return;
        }
        return;
    }
    if (!op.allowSceneActivation || op.limit_ <= kLoadedProgress) return;
    std::unique_ptr<Scene> scene = p.ready ? std::move(p.ready) : p.build->Take();
    // pop_front destroys p and its reference to the load; this copy keeps it alive for the two
    // writes after activation.
    std::shared_ptr<AsyncSceneLoad> keep = p.op;
    async_.pop_front();
    Engine::Get().ActivateScene(std::move(scene));
    keep->progress_ = 1;
    keep->done_ = true;
}

bool SceneManager::Prefetched(const std::string& name) const {
    return ahead_ && ahead_->name == name && ahead_->done;
}

// Moving ahead_ out first leaves the slot empty whether or not the build succeeds.
std::unique_ptr<Scene> SceneManager::TakeAhead(const std::string& name) {
    if (!ahead_ || ahead_->name != name) return nullptr;
    std::unique_ptr<Ahead> taken = std::move(ahead_);
    Ahead& a = *taken;
    try {
        if (!a.scene) {
            if (!a.build) a.build = std::make_unique<SceneBuild>(a.parsing.get());
            while (!a.build->Step(unitsPerFrame_)) {
            }
            a.scene = a.build->Take();
        }
    } catch (const SceneFileError& e) {
        log::Error(e.what());
        return nullptr;
    }
    // Pieces not run yet are skipped: the scene's first frame does that work itself.
    return std::move(a.scene);
}

bool SceneManager::AheadPiece() {
    Ahead& a = *ahead_;
    if (a.done) return false;
    try {
        if (!a.build) {
            if (!frameExact_ && compat::kThreads && a.parsing.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
                return false;
            a.build = std::make_unique<SceneBuild>(a.parsing.get());
            return true;
        }
        if (!a.scene) {
            if (a.build->Step(unitsPerFrame_)) {
                a.scene = a.build->Take();
                // Warmers must not add or remove warmers here, as the list is being iterated.
                for (const auto& [id, warm] : TheWarmers().list) warm(*a.scene, a.pieces);
            }
            return true;
        }
    } catch (const SceneFileError& e) {
        // The load itself reads the files again and reports what is wrong.
        log::Info("Scene \"{}\" not prepared ahead: {}", a.name, e.what());
        // Ends the reference a. aheadTriedDuring_ is still set, so no new attempt follows while
        // this scene is up.
        ahead_.reset();
        return false;
    }
    if (a.nextPiece < a.pieces.size()) {
        a.pieces[a.nextPiece++]();
        return true;
    }
    a.done = true;
    return false;
}

void SceneManager::StepAhead() {
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    const Scene* up = &engine->scene();
    // Dropping a parse still running on a worker waits for it to end, as futures from std::async
    // do.
    if (ahead_ && ahead_->during != up) ahead_.reset();  // another scene came instead
    if (!prefetch_ || !async_.empty() || pendingLoad_) return;
    // Counts 1 to 3 return below; preparation begins on the fourth. Frames with a load in progress
    // are not counted.
    if (aheadSceneSeen_ != up) {
        aheadSceneSeen_ = up;
        framesUp_ = 0;
    }
    // The scene's own first frames reach the screen before any work for the next one.
    if (++framesUp_ <= kFramesBeforePrefetch) return;
    if (!ahead_ && aheadTriedDuring_ != up) {
        // Marked before the lookup, so each scene gets one attempt, whether the table has no
        // entry, the file is refused or the result is taken.
        aheadTriedDuring_ = up;
        auto it = prefetchTable_.find(up->name());
        if (it == prefetchTable_.end() || it->second == up->name()) return;
        ahead_ = std::make_unique<Ahead>();
        ahead_->name = it->second;
        ahead_->during = up;
        const auto where = compat::kThreads ? std::launch::async : std::launch::deferred;
        ahead_->parsing = std::async(where, [assets = assets_, cache = cacheFolder_, name = it->second] {
            return scene_files::ParseScene(assets, name, cache);
        });
        return;  // where there is no thread, the parse is this frame's next piece
    }
    if (!ahead_) return;
    const auto start = std::chrono::steady_clock::now();
    // Time is checked after a piece, so one always gets its turn: with a budget of 8 ms and pieces
    // of 5 ms, two run.
    while (ahead_ && AheadPiece()) {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() >= prefetchBudget_) break;
    }
}

void SceneManager::OnRender() {
    if (pendingLoad_) {
        std::string name = std::move(*pendingLoad_);
        // Cleared before loading, so a request recorded during LoadNow is not wiped.
        pendingLoad_.reset();
        LoadNow(name);
    }
    StepAsync();
    StepAhead();
}

}  // namespace gw
