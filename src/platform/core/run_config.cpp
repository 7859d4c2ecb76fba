/*
 * Keeps one process-wide run configuration and one list of system factories, from which CreateAll
 * builds the systems of a run.
 */
#include "platform/core/run_config.h"

#include <algorithm>

namespace gw {

namespace {
RunConfig& CurrentConfig() {
    static RunConfig c;
    return c;
}
}  // namespace

const RunConfig& RunConfig::Current() { return CurrentConfig(); }
void RunConfig::SetCurrent(RunConfig config) { CurrentConfig() = std::move(config); }

// Built on first use, so registrars in other files can add to it during static initialisation.
std::vector<SystemRegistration>& SystemRegistry::All() {
    static std::vector<SystemRegistration> all;
    return all;
}

std::vector<std::unique_ptr<EngineSystem>> SystemRegistry::CreateAll(const RunConfig& config) {
    auto regs = All();
    // Sorts a copy; equal ranks keep their registration order.
    std::stable_sort(regs.begin(), regs.end(), [](auto& a, auto& b) { return a.rank < b.rank; });
    std::vector<std::unique_ptr<EngineSystem>> out;
    for (auto& r : regs)
        if (auto s = r.factory(config)) out.push_back(std::move(s));
    return out;
}

}  // namespace gw
