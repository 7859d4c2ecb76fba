#pragma once
// Running the game outside the test process: the built binary with a command line, or a forked child
// that brings up the renderer's off-screen GL context.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/run_config.h"

namespace gw::test {

// The groundworks binary of the build folder the running test belongs to.
std::filesystem::path GameBinary();

std::string ReadText(const std::filesystem::path& file);

// A fresh folder of its own, so runs in parallel (and other build folders' runs) never share files; empty
// when none could be made.
std::filesystem::path FreshDir(const std::string& name);

struct GameRun {
    int exitCode = -1;   // -1 when the binary did not exit on its own
    std::string output;  // its stdout and stderr
};

// Runs the game without any display, its output kept in dir/out.txt. The GL driver keeps a few allocations
// until the process ends, so leak checking is left to the in-process tests.
GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& dir);

// The game started without waiting for it (no display, output in dir/out.txt), so a test can signal it.
struct GameChild {
    int pid = -1;  // -1 when it could not be started
    std::filesystem::path output;
};
GameChild StartGame(const std::vector<std::string>& args, const std::filesystem::path& dir);
// Waits until the output holds text or the game has ended or the time is up; whether the text came.
bool WaitForOutput(const GameChild& game, const std::string& text, double seconds);
// Waits for the game to end: its exit status, or -1 when it was ended by a signal or did not end in time
// (it is then killed).
int WaitForExit(const GameChild& game, double seconds);

// A headless configuration of the given screen size that asks the renderer for the off-screen context
// (OpenGL ES 3.0 with gles, else desktop OpenGL) and writes into dir; it is made current.
RunConfig OffscreenConfig(const std::filesystem::path& dir, int width, int height, bool gles = false);

// Runs body in a forked child that leaves with _exit (the GL driver keeps allocations for the life of the
// process that leak checking at exit would report, and they are not ours to free). The child's exit status,
// 0 once body returns; -1 when it could not be started or did not exit on its own.
int RunInChild(const std::function<void()>& body);

}  // namespace gw::test
