#pragma once
// Scene flow: the scenes of the build (assets/scenes/build.json, the start scene first), loading one at
// once or across frames, and the start scene on the first frame.
//
//   SceneManager::LoadScene("MainMenu");                 // replaces the scene at the end of this frame
//   auto op = SceneManager::LoadSceneAsync("Gameplay");  // op->progress(), op->isDone()
//
// A name that is not in the build, or a file that is refused, leaves the current scene in place and logs
// the reason.
//
// While a scene named in the build's "prefetch" table is up, the scene it leads to is read and built ahead,
// suspended, a piece per frame, and the warmers (the renderer's: the models it draws, read and uploaded)
// prepare what its first frame needs; a load of that scene then takes the prepared one.
#include <deque>
#include <functional>
#include <map>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/system.h"

namespace gw {

class Scene;
class SceneBuild;
struct ParsedScene;

// An asynchronous load. Progress runs from 0 to 0.9 while the file is read and its objects are made, stays
// at 0.9 until activation is allowed, and is 1 once the scene has replaced the current one.
class AsyncSceneLoad {
public:
    explicit AsyncSceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_ < limit_ ? progress_ : limit_; }
    bool isDone() const { return done_; }
    // The file was refused (the reason is logged); the current scene stays.
    bool failed() const { return failed_; }
    bool allowSceneActivation = true;

    // Holds the reported progress at or below limit, and activation while limit is 0.9 or less: for looking at
    // a loading screen.
    void SetProgressLimit(float limit) { limit_ = limit; }

private:
    friend class SceneManager;
    std::string sceneName_;
    float progress_ = 0;
    float limit_ = 1;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager : public EngineSystem {
public:
    // The build list is read from assets at once; startScene (else the build's first) loads on the first frame.
    explicit SceneManager(std::filesystem::path assets, std::optional<std::string> startScene = std::nullopt);
    ~SceneManager() override;

    // The manager of the running engine; null when there is none.
    static SceneManager* Current();
    // Game-facing forms of Load and LoadAsync on the current manager.
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);

    // Replaces the current scene at the end of the current frame, or at once outside a frame. False (logged)
    // when the name is not in the build.
    bool Load(const std::string& name);
    // Null (logged) when the name is not in the build.
    std::shared_ptr<AsyncSceneLoad> LoadAsync(const std::string& name);

    const std::vector<std::string>& buildScenes() const { return build_; }
    bool InBuild(const std::string& name) const;
    // The asynchronous load in progress, if any.
    std::shared_ptr<AsyncSceneLoad> currentAsyncLoad() const;
    // How much of an asynchronous load is built per frame (objects, components, filled components).
    void SetAsyncUnitsPerFrame(int units) { unitsPerFrame_ = units < 1 ? 1 : units; }
    // When set, the frame after an asynchronous load starts waits for its file to be read, so the load takes
    // the same frames on every run (headless runs and tests, whose replays count frames).
    void SetFrameExact(bool on) { frameExact_ = on; }
    // Where scene caches are kept (scene_files::ParseScene); empty: every load reads the scene files.
    void SetCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }

    // Preparing ahead (above): off unless set, so headless runs and tests build each scene when asked.
    void SetPrefetch(bool on) { prefetch_ = on; }
    // Wall time the pieces of preparing ahead may take in a frame; one piece runs in any frame that has any.
    void SetPrefetchBudget(double seconds) { prefetchBudget_ = seconds; }
    // Whether the preparation of the scene of that name is complete (tests).
    bool Prefetched(const std::string& name) const;

    // A warmer adds the pieces of work that prepare a frame of an upcoming scene (still suspended); each runs
    // in a later frame, on the main thread, while that scene is not yet shown.
    using PrefetchWarmer = std::function<void(const Scene& upcoming, std::vector<std::function<void()>>& pieces)>;
    static int AddPrefetchWarmer(PrefetchWarmer warmer);
    static void RemovePrefetchWarmer(int id);

    void OnBeginFrame() override;
    void OnRender() override;

private:
    struct Pending {
        std::shared_ptr<AsyncSceneLoad> op;
        std::future<std::shared_ptr<const ParsedScene>> parsing;
        std::unique_ptr<SceneBuild> build;
        std::unique_ptr<Scene> ready;  // built ahead
    };
    struct Ahead {
        std::string name;
        const Scene* during = nullptr;  // the scene up when it began; it ends when another is
        std::future<std::shared_ptr<const ParsedScene>> parsing;
        std::unique_ptr<SceneBuild> build;
        std::unique_ptr<Scene> scene;  // built, suspended
        std::vector<std::function<void()>> pieces;
        std::size_t nextPiece = 0;
        bool done = false;
    };
    void LoadNow(const std::string& name);
    void StepAsync();
    void StepAhead();
    // One piece of preparing ahead; false when there was nothing (left) to do.
    bool AheadPiece();
    // The prepared scene of that name, finished now if it is not yet; null when there is none or it failed.
    std::unique_ptr<Scene> TakeAhead(const std::string& name);
    void Fail(Pending& p, const std::string& error);

    std::filesystem::path assets_;
    std::filesystem::path cacheFolder_;
    std::optional<std::string> startScene_;
    std::vector<std::string> build_;
    bool started_ = false;
    std::optional<std::string> pendingLoad_;
    std::deque<Pending> async_;
    int unitsPerFrame_ = 64;
    bool frameExact_ = false;
    std::map<std::string, std::string> prefetchTable_;
    bool prefetch_ = false;
    double prefetchBudget_ = 0.008;
    std::unique_ptr<Ahead> ahead_;
    const Scene* aheadTriedDuring_ = nullptr;
    const Scene* aheadSceneSeen_ = nullptr;
    int framesUp_ = 0;
};

}  // namespace gw
