// Scene loading from disk: the loading screen scene, and a generated scene of 500 UI objects with links and
// button events (target: well under 20 ms per load). The load benchmarks include reading the file, parsing
// it (simdjson, with nlohmann deciding what that refuses), checking every field and building the objects
// with their fields and links; they leave out showing the scene (no creation hooks run) and freeing it (the
// scene of one iteration is freed with the clock stopped).
// bench/peer/load_rounds.sh runs the 500-object load in paired rounds against the peer engine.
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// 50 groups of 10 objects, each with a rect, an image, a button whose target graphic is a link and whose
// click calls the scene flow.
std::filesystem::path WriteBigScene() {
    auto dir = std::filesystem::temp_directory_path() / ("gw-scene-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream out(dir / "scenes" / "Big.json");
    out << R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas","fields":{"referenceResolution":[1280,720]}},)"
        << R"({"type":"SceneFlowButtons"}],"children":[)";
    for (int g = 0; g < 50; ++g) {
        out << (g ? "," : "") << R"({"name":"Group)" << g << R"(","children":[)";
        for (int i = 0; i < 9; ++i) {
            std::string path = "Canvas/Group" + std::to_string(g) + "/Item" + std::to_string(i);
            out << (i ? "," : "") << R"({"name":"Item)" << i << R"(","layer":5,"transform":{"position":[)" << i * 10
                << R"(,0,0]},"components":[)"
                << R"({"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[120,60]}},)"
                << R"({"type":"Image","fields":{"color":"#F2A900","sprite":"Button"}},)"
                << R"({"type":"Button","fields":{"targetGraphic":{"path":")" << path << R"(","component":"Image"},)"
                << R"("onClick":[{"target":"Canvas","component":"SceneFlowButtons","method":"LoadLevelNonStatic","argument":"Store"}]}}]})";
        }
        out << "]}";
    }
    out << "]}]}";
    return dir;
}

void FreeUntimed(benchmark::State& state, std::unique_ptr<gw::Scene>& scene) {
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
}

void BM_LoadGameLoading(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    for (auto _ : state) {
        auto scene = gw::scene_files::LoadScene(kAssets, "GameLoading");
        benchmark::DoNotOptimize(scene.get());
        FreeUntimed(state, scene);
    }
}
BENCHMARK(BM_LoadGameLoading)->Unit(benchmark::kMillisecond);

// The game's largest scene, its six levels and HUD panels instanced from prefabs with overrides.
void BM_LoadGameplay(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    int objects = 0;
    for (auto _ : state) {
        auto scene = gw::scene_files::LoadScene(kAssets, "Gameplay");
        objects = scene->objectCount();
        benchmark::DoNotOptimize(scene.get());
        FreeUntimed(state, scene);
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_LoadGameplay)->Unit(benchmark::kMillisecond);

void BM_LoadGameplayCached(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    const auto cache = std::filesystem::temp_directory_path() / ("gw-scene-cache-bench-" + std::to_string(::getpid()));
    gw::scene_files::LoadScene(kAssets, "Gameplay", cache);
    for (auto _ : state) {
        auto scene = gw::scene_files::LoadScene(kAssets, "Gameplay", cache);
        benchmark::DoNotOptimize(scene.get());
        FreeUntimed(state, scene);
    }
    std::filesystem::remove_all(cache);
}
BENCHMARK(BM_LoadGameplayCached)->Unit(benchmark::kMillisecond);

void BM_ParseGameplay(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(gw::scene_files::ParseScene(kAssets, "Gameplay"));
}
BENCHMARK(BM_ParseGameplay)->Unit(benchmark::kMillisecond);

void BM_LoadGenerated500Objects(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    auto dir = WriteBigScene();
    int objects = 0;
    for (auto _ : state) {
        auto scene = gw::scene_files::LoadScene(dir, "Big");
        objects = scene->objectCount();
        benchmark::DoNotOptimize(scene.get());
        FreeUntimed(state, scene);
    }
    state.counters["objects"] = objects;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadGenerated500Objects)->Unit(benchmark::kMillisecond);

// The same with the scene cache made by a first load: the scene file is still read and hashed (with its
// prefabs) to check that the cache is of it, then the cache read, checked and the objects built from it.
void BM_LoadGenerated500ObjectsCached(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    auto dir = WriteBigScene();
    const auto cache = dir / "cache";
    gw::scene_files::LoadScene(dir, "Big", cache);
    int objects = 0;
    for (auto _ : state) {
        auto scene = gw::scene_files::LoadScene(dir, "Big", cache);
        objects = scene->objectCount();
        benchmark::DoNotOptimize(scene.get());
        FreeUntimed(state, scene);
    }
    state.counters["objects"] = objects;
    state.counters["cache_kB"] = static_cast<double>(std::filesystem::file_size(gw::scene_files::CachePath(cache, "Big"))) / 1e3;
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(dir / "scenes" / "Big.json")) / 1e3;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadGenerated500ObjectsCached)->Unit(benchmark::kMillisecond);

// Reading and parsing alone (file read, parse, field checks; no objects): the share an asynchronous load
// spends on its worker thread.
void BM_ParseGenerated500Objects(benchmark::State& state) {
    auto dir = WriteBigScene();
    for (auto _ : state) benchmark::DoNotOptimize(gw::scene_files::ParseScene(dir, "Big"));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ParseGenerated500Objects)->Unit(benchmark::kMillisecond);

// Building alone from a parsed scene (objects, components, fields, links): the share an asynchronous load
// spends on the main thread.
void BM_BuildGenerated500Objects(benchmark::State& state) {
    gw::log::SetConsole(false);
    gw::Engine engine;
    auto dir = WriteBigScene();
    auto parsed = gw::scene_files::ParseScene(dir, "Big");
    for (auto _ : state) {
        gw::SceneBuild build(parsed);
        build.Step(INT_MAX);
        auto scene = build.Take();
        benchmark::DoNotOptimize(scene.get());
        FreeUntimed(state, scene);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildGenerated500Objects)->Unit(benchmark::kMillisecond);

}  // namespace
