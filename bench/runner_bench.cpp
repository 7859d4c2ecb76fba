// The real headless frame: level 0 driven by touch in the optimised game binary of this build, as a player's
// run goes through it. Every system the runner creates (input, UI events, physics, scenes, sound, ads, the
// store, the renderer without a window) and the runner's own loop; the script taps Start and OK through the
// input system and then holds a finger on GO for the rest of the run.
//
// Each round starts two processes on fresh data folders, one running kWarmFrames + kFrames frames and one
// kWarmFrames frames, and reports the difference of their wall times divided by kFrames: start-up, loading
// and exit cancel out, what remains is the per-frame cost of the loop. Both processes write their console
// log to /dev/null (a phone has no console) and their log file to the data folder, as the game does.
//
// Beside the wall figure, the counter cpu_us is the same difference in the processes' own CPU time (all their
// threads): on a loaded machine it waits less for other work. GW_COMPARE_BINARY=/path/to/an/older/groundworks
// adds the same measure of that binary, in the same run; with --benchmark_enable_random_interleaving=true the
// rounds of both alternate.
//
// The /town10 runs play the same level on a town ten times as large (scripts/construction-site --scale 10,
// written once per run into a temporary assets folder and given to the game with --assets): ten times the
// houses, trees, parked machines and street lamps, all of them static. The figure against the plain one is
// what the extra scenery costs a frame; making the folder is outside every timed run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "town.h"

namespace {

namespace fs = std::filesystem;
using gw::bench::Quietly;
using gw::bench::Town10;

constexpr int kWarmFrames = 300;
constexpr int kFrames = 18000;

// GO's centre on the default 1280x720 headless screen, in the script's bottom-left pixel space.
constexpr const char* kScript =
    R"({"t": 0.5, "click": "Canvas/LevelStartPanel/StartButton"})"
    "\n"
    R"({"t": 3.5, "click": "Canvas/InstructionPopUp/OkButton"})"
    "\n"
    R"({"t": 4.0, "pointer": "down", "x": 1190, "y": 119, "finger": 0})"
    "\n";

fs::path ThisBuildsGame() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "app" / "groundworks";
}

// Wall seconds of one run; negative when it could not be started or failed. assets: empty for the game's own.
// cpu gets the process's user and system seconds.
double TimedRun(const fs::path& game, const fs::path& script, int frames, double& cpu, const fs::path& assets = {}) {
    char dir[] = "/tmp/gw_runner_bench_XXXXXX";
    if (!mkdtemp(dir)) return -1;
    const std::string frameText = std::to_string(frames);
    std::vector<std::string> args = {game.string(), "--headless", "--data-dir", dir,        "--scene",
                                     "Gameplay",    "--input",    script.string(), "--frames", frameText};
    if (!assets.empty()) {
        args.push_back("--assets");
        args.push_back(assets.string());
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = Quietly(std::move(args), &cpu);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    return ok ? wall : -1;
}

void BM_RunnerLevel0TouchFrame(benchmark::State& state, fs::path game, bool town10) {
    if (!fs::exists(game)) {
        state.SkipWithError(("no game binary at " + game.string()).c_str());
        return;
    }
    fs::path assets;
    if (town10 && (assets = Town10()).empty()) {
        state.SkipWithError("scripts/construction-site --scale 10 failed");
        return;
    }
    const fs::path script = fs::temp_directory_path() / ("gw_runner_bench_" + std::to_string(::getpid()) + ".jsonl");
    std::ofstream(script) << kScript;
    double cpuPerFrame = 0;
    for (auto _ : state) {
        double fullCpu = 0, warmCpu = 0;
        const double full = TimedRun(game, script, kWarmFrames + kFrames, fullCpu, assets);
        const double warm = TimedRun(game, script, kWarmFrames, warmCpu, assets);
        if (full < 0 || warm < 0) {
            state.SkipWithError("a run of the game failed");
            break;
        }
        state.SetIterationTime((full - warm) / kFrames);
        cpuPerFrame = (fullCpu - warmCpu) / kFrames;
    }
    fs::remove(script);
    state.counters["frames"] = kFrames;
    // The same difference in the processes' own CPU time, in microseconds a frame.
    state.counters["cpu_us"] = cpuPerFrame * 1e6;
}

const bool registered = [] {
    std::vector<std::pair<std::string, fs::path>> games = {{"this_build", ThisBuildsGame()}};
    if (const char* other = std::getenv("GW_COMPARE_BINARY")) games.emplace_back("compared", fs::path(other));
    for (const auto& [name, game] : games)
        for (bool town10 : {false, true})
            benchmark::RegisterBenchmark(("BM_RunnerLevel0TouchFrame/" + name + (town10 ? "/town10" : "")).c_str(),
                                         BM_RunnerLevel0TouchFrame, game, town10)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
