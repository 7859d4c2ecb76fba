#include "support/game_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace gw::test {

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

fs::path GameBinary() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "src" / "app" / "groundworks";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path FreshDir(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("gw_" + name + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

GameRun RunGame(const std::vector<std::string>& args, const fs::path& dir) {
    std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 " + Quote(GameBinary().string());
    for (const std::string& a : args) cmd += " " + Quote(a);
    const fs::path out = dir / "out.txt";
    cmd += " > " + Quote(out.string()) + " 2>&1";
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = ReadText(out);
    return r;
}

RunConfig OffscreenConfig(const fs::path& dir, int width, int height, bool gles) {
    RunConfig config;
    config.gles = gles;
    config.headless = true;
    config.assets = fs::path(GW_SOURCE_DIR) / "assets";
    config.dataFolder = dir;
    config.screenWidth = width;
    config.screenHeight = height;
    config.screenshots.push_back({100, "unused.png"});  // asks for the off-screen context
    RunConfig::SetCurrent(config);
    return config;
}

int RunInChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The child never returns into the test runner, whatever body does.
        try {
            body();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace gw::test
