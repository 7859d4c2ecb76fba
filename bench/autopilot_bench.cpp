// The built-in player's whole run: the menus and all six missions, headless from a fresh data folder, as
// the optimised game binary of this build plays it. Reports how many game seconds pass per wall second
// (the target is at least 100) and the game seconds each level took.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        pclose(p);
    }
    return out;
}

void BM_AutopilotAllMissions(benchmark::State& state) {
    const fs::path game =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "app" / "groundworks";
    double game_s = 0, wall_s = 0;
    std::array<double, 6> level{};
    int completed = 0;
    for (auto _ : state) {
        char dir[] = "/tmp/gw_autopilot_bench_XXXXXX";
        if (!mkdtemp(dir)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        std::string out =
            Run(game.string() + " --headless --autopilot --seed 1 --data-dir " + dir + " 2>/dev/null");
        wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fs::remove_all(dir);
        std::smatch m;
        if (std::regex_search(
                out, m, std::regex(R"(autopilot: (\d+)/6 missions completed in ([0-9.]+) s of game time)"))) {
            completed = std::stoi(m[1]);
            game_s = std::stod(m[2]);
        }
        for (int i = 0; i < 6; ++i)
            if (std::regex_search(
                    out, m,
                    std::regex("autopilot: level " + std::to_string(i) + R"( completed \(([0-9.]+) s\))")))
                level.at(i) = std::stod(m[1]);
    }
    if (completed != 6) state.SkipWithError("not all six missions were completed");
    state.counters["game_s"] = game_s;
    state.counters["game_per_wall"] = wall_s > 0 ? game_s / wall_s : 0;
    for (int i = 0; i < 6; ++i) state.counters["level" + std::to_string(i) + "_s"] = level.at(i);
}
BENCHMARK(BM_AutopilotAllMissions)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
