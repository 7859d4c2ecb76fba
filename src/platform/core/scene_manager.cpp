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
constexpr float kLoadedProgress = 0.9f;
}  // namespace

REGISTER_SYSTEM(SceneManager, 300, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    auto manager = std::make_unique<SceneManager>(config.assets, config.startScene);
    manager->SetFrameExact(config.headless);
    if (!config.dataFolder.empty()) manager->SetCacheFolder(scene_files::CacheFolder(config.dataFolder));
    return manager;
});

SceneManager::SceneManager(std::filesystem::path assets, std::optional<std::string> startScene)
    : assets_(std::move(assets)), startScene_(std::move(startScene)) {
    try {
        build_ = scene_files::ReadBuildList(assets_);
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
    if (engine && engine->inFrame()) {
        pendingLoad_ = name;
    } else {
        LoadNow(name);
    }
    return true;
}

void SceneManager::LoadNow(const std::string& name) {
    std::unique_ptr<Scene> scene;
    try {
        scene = scene_files::LoadScene(assets_, name, cacheFolder_);
    } catch (const SceneFileError& e) {
        log::Error(e.what());
        return;
    }
    Engine::Get().ActivateScene(std::move(scene));
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadAsync(const std::string& name) {
    started_ = true;
    if (!InBuild(name)) {
        log::Error("Cannot load scene \"{}\": it is not in the build", name);
        return nullptr;
    }
    Pending p;
    p.op = std::make_shared<AsyncSceneLoad>(name);
    // Parsing runs on a worker thread where there are threads; otherwise in the frame that builds the scene.
    const auto where = compat::kThreads ? std::launch::async : std::launch::deferred;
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

void SceneManager::Fail(Pending& p, const std::string& error) {
    log::Error(error);
    p.op->failed_ = true;
    p.op->done_ = true;
}

void SceneManager::StepAsync() {
    if (async_.empty()) return;
    Pending& p = async_.front();
    AsyncSceneLoad& op = *p.op;
    if (!p.build) {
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
    if (op.progress_ < kLoadedProgress) {
        try {
            bool finished = p.build->Step(unitsPerFrame_);
            int total = std::max(1, p.build->unitsTotal());
            op.progress_ = finished ? kLoadedProgress
                                    : kParsedProgress + (kLoadedProgress - kParsedProgress) *
                                                            static_cast<float>(p.build->unitsDone()) /
                                                            static_cast<float>(total);
            if (!finished && op.progress_ >= kLoadedProgress) op.progress_ = kLoadedProgress - 0.001f;
        } catch (const SceneFileError& e) {
            Fail(p, e.what());
            async_.pop_front();
            return;
        }
        return;
    }
    if (!op.allowSceneActivation || op.limit_ <= kLoadedProgress) return;
    std::unique_ptr<Scene> scene = p.build->Take();
    std::shared_ptr<AsyncSceneLoad> keep = p.op;
    async_.pop_front();
    Engine::Get().ActivateScene(std::move(scene));
    keep->progress_ = 1;
    keep->done_ = true;
}

void SceneManager::OnRender() {
    if (pendingLoad_) {
        std::string name = std::move(*pendingLoad_);
        pendingLoad_.reset();
        LoadNow(name);
    }
    StepAsync();
}

}  // namespace gw
