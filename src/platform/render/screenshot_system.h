#pragma once
// Takes the run's --screenshot-at captures (engine system, rank 950): each at the first frame whose
// unscaled time since launch has reached its moment. A relative file is taken from the working folder,
// as a command-line path would be. Captures whose moment the run never reached are reported at quit.
#include <vector>

#include "platform/core/run_config.h"
#include "platform/core/system.h"
#include "platform/render/screen_capture.h"

namespace gw {

class ScreenshotSystem : public EngineSystem {
public:
    explicit ScreenshotSystem(const std::vector<ScreenshotRequest>& requests);
    void OnBeginFrame() override;
    void OnQuit() override;

private:
    struct Planned {
        double at;
        std::filesystem::path file;
    };
    std::vector<Planned> planned_;  // earliest first
};

}  // namespace gw
