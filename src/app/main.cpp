/*
 * Turns the command line into a Runner and its outcome into the exit status: 2 for bad options, 1
 * for an exception while running, 0 after help, otherwise whatever Run returns.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/runner_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    gw::RunnerOptions options;
    try {
        options = gw::RunnerOptions::Parse(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "groundworks: %s\n%s", e.what(), gw::RunnerOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(gw::RunnerOptions::Usage(), stdout);
        return 0;
    }
    try {
        return gw::Runner(options).Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "groundworks: %s\n", e.what());
        return 1;
    }
}
