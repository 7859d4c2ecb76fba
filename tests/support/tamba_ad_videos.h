#pragma once
// The simulated TambaAd network set up for rewarded-video tests. Header-only: the support library links only
// the core, and the tests that include this link the ad networks.
#include "platform/adsdk/ad_simulation.h"

namespace gw::test {

// TambaAd as the only simulated network: it fills at fillRate after a 1 s load and its 5 s videos end
// finished, skipped or failed at these odds.
inline void UseTambaAdVideos(double finished, double skipped, double failed, double fillRate = 1) {
    adsdk::NetworkSimulation n;
    n.fillRate = fillRate;
    n.loadSecondsMin = n.loadSecondsMax = 1;
    n.showSeconds = 5;
    n.videoFinished = finished;
    n.videoSkipped = skipped;
    n.videoFailed = failed;
    adsdk::SimulationSettings s;
    s.networks["TambaAd"] = n;
    adsdk::AdSimulation::Get().Configure(s);
}

}  // namespace gw::test
