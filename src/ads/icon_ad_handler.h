#pragma once
// A house ad: cycles the icons listed in the ad settings, downloading each one in its turn, and opens the
// advertised app's store page when pressed.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"

namespace gw {

class IconAdHandler : public Behaviour {
public:
    Link<Image> icon;

    void OnStart() override;
    void IconAdDidPressed();
    Routine ChangeIcon();

    // Seconds a turn lasts: the document's delay, at least kMinTurn, and after failures in a row a back-off
    // from kFirstRetry doubling up to kMaxRetry (scaled seconds, like the delay).
    static constexpr double kMinTurn = 1.0;
    static constexpr double kFirstRetry = 2.0;
    static constexpr double kMaxRetry = 60.0;
    static double TurnLength(float delayPerAd, int failuresInARow);

    int currentIndex() const { return currentindex; }
    int currentShowingIconIndex() const { return currentshowingiconindex; }

private:
    int currentindex = 0;
    float DelayPerAd = 0;
    int currentshowingiconindex = 0;
    int failuresInARow = 0;
};

// Places its object at the scene's "IconAdPosition" marker, when the scene has one.
class IconAdPosition : public Behaviour {
public:
    void OnStart() override;
};

}  // namespace gw
