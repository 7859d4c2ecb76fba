/*
 * Runs the game binary as a separate process, or a function in a forked child, and turns how it
 * ended into a plain exit code. One route blocks in a shell until the game finishes. The other
 * forks and execs it, handing back a pid and an output path that the two wait functions then poll.
 * Both send stdout and stderr to the same out.txt in the caller's folder, so each run needs a
 * folder of its own if its output is to be kept.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace gw::test {

namespace fs = std::filesystem;

namespace {

// Within single quotes the shell leaves everything but the quote itself alone, so each one closes
// the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

// Goes by the test executable's own location, so that must sit at the top of the build folder:
// /b/tests gives /b/src/app/groundworks.
fs::path GameBinary() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "src" / "app" / "groundworks";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path FreshDir(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("gw_" + name + "_XXXXXX")).string();
    // mkdtemp overwrites the six X in place, so afterwards pattern holds the real folder name.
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

GameChild StartGame(const std::vector<std::string>& args, const fs::path& dir) {
    GameChild game;
    game.output = dir / "out.txt";
    // Everything the child needs is made before the fork: between fork and exec only async-signal-safe
    // calls are allowed.
    const std::string binary = GameBinary().string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 can match only at the start, making this a prefix test.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("ASAN_OPTIONS=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers are taken only once env is complete, since a later push_back could move the strings
    // and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Truncating before the fork keeps WaitForOutput from matching an earlier run's text. The dup2
    // copies on 1 and 2 don't inherit O_CLOEXEC, so they survive the exec while this descriptor
    // closes.
    const int out = ::open(game.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return game;
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(binary.c_str(), argv.data(), envp.data());
        // Reached only when execve fails.
        _exit(127);
    }
    ::close(out);
    game.pid = child < 0 ? -1 : child;
    return game;
}

bool WaitForOutput(const GameChild& game, const std::string& text, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ReadText(game.output).find(text) != std::string::npos) return true;
        // Zeroed so that si_pid stays 0 while the child is still running.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(game.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == game.pid)
            break;  // ended (still to be reaped by WaitForExit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last read catches text written between the previous read and the game's end.
    return ReadText(game.output).find(text) != std::string::npos;
}

int WaitForExit(const GameChild& game, double seconds) {
    // A pid of -1 would make waitpid take any child and kill signal every process it may.
    if (game.pid < 0) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(game.pid, &status, WNOHANG);
        if (r == game.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(game.pid, SIGKILL);
            ::waitpid(game.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
