#pragma once
// The ten-times town for the benchmarks: scripts/construction-site --scale 10 writes a copy of the assets
// folder whose gameplay scene has ten times the houses, trees, parked machines and street lamps of the
// game's own, the extra ones in more blocks of town round the site. Made once per benchmark run on the
// first ask (outside every timed part) and removed at exit.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace gw::bench {

// Runs args[0] (looked up on PATH) with its output to /dev/null; true when it exited with 0. cpuSeconds, when
// given, gets the user and system time the process used (on a loaded machine a steadier figure than wall).
inline bool Quietly(std::vector<std::string> args, double* cpuSeconds = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    const bool started = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0;
    struct rusage use {};
    if (started) wait4(pid, &status, 0, &use);
    if (cpuSeconds)
        *cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                      static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    posix_spawn_file_actions_destroy(&io);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Town10Folder {
public:
    Town10Folder() {
        char dir[] = "/tmp/gw_bench_town10_XXXXXX";
        if (!mkdtemp(dir)) return;
        const std::filesystem::path source(GW_SOURCE_DIR);
        const std::filesystem::path out = std::filesystem::path(dir) / "assets";
        if (Quietly({"python3", (source / "scripts" / "construction-site").string(), (source / "assets").string(),
                     "--scale", "10", "--out", out.string()}))
            assets_ = out;
        else
            std::filesystem::remove_all(dir);
    }
    ~Town10Folder() {
        if (!assets_.empty()) std::filesystem::remove_all(assets_.parent_path());
    }
    Town10Folder(const Town10Folder&) = delete;
    Town10Folder& operator=(const Town10Folder&) = delete;
    const std::filesystem::path& assets() const { return assets_; }

private:
    std::filesystem::path assets_;
};

// The town's assets folder; empty when the script failed.
inline const std::filesystem::path& Town10() {
    static const Town10Folder folder;
    return folder.assets();
}

}  // namespace gw::bench
