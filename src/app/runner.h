#pragma once
// Sets up the engine, its systems and the data folders from the runner options, loads the start scene and
// runs frames until the game quits or the --frames / --seconds budget is spent.
#include <memory>

#include "app/runner_options.h"

namespace gw {

class Runner {
public:
    explicit Runner(RunnerOptions options);
    ~Runner();
    // The process exit status.
    int Run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gw
