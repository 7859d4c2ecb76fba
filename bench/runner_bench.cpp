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
// GW_COMPARE_BINARY=/path/to/an/older/groundworks adds the same measure of that binary, in the same run;
// with --benchmark_enable_random_interleaving=true the rounds of both alternate.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

// Wall seconds of one run; negative when it could not be started or failed.
double TimedRun(const fs::path& game, const fs::path& script, int frames) {
    char dir[] = "/tmp/gw_runner_bench_XXXXXX";
    if (!mkdtemp(dir)) return -1;
    const std::string frameText = std::to_string(frames);
    std::vector<std::string> args = {game.string(), "--headless", "--data-dir", dir,        "--scene",
                                     "Gameplay",    "--input",    script.string(), "--frames", frameText};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    const bool started = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0;
    if (started) waitpid(pid, &status, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&io);
    fs::remove_all(dir);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1;
}

void BM_RunnerLevel0TouchFrame(benchmark::State& state, fs::path game) {
    if (!fs::exists(game)) {
        state.SkipWithError(("no game binary at " + game.string()).c_str());
        return;
    }
    const fs::path script = fs::temp_directory_path() / ("gw_runner_bench_" + std::to_string(::getpid()) + ".jsonl");
    std::ofstream(script) << kScript;
    for (auto _ : state) {
        const double full = TimedRun(game, script, kWarmFrames + kFrames);
        const double warm = TimedRun(game, script, kWarmFrames);
        if (full < 0 || warm < 0) {
            state.SkipWithError("a run of the game failed");
            break;
        }
        state.SetIterationTime((full - warm) / kFrames);
    }
    fs::remove(script);
    state.counters["frames"] = kFrames;
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_RunnerLevel0TouchFrame/this_build", BM_RunnerLevel0TouchFrame,
                                 ThisBuildsGame())
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
    if (const char* other = std::getenv("GW_COMPARE_BINARY"))
        benchmark::RegisterBenchmark("BM_RunnerLevel0TouchFrame/compared", BM_RunnerLevel0TouchFrame,
                                     fs::path(other))
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
