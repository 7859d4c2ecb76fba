#pragma once
// The developer screen "AdsTestScene": one row per simulated ad network with its readiness and a button
// that shows that network's ad at once (or asks it to load when nothing is ready), plus the rewarded
// video and the banner.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"

namespace gw {

class AdsTestButtons : public Behaviour {
public:
    // One status label per network, in the order of the enum below.
    Link<Text> KorvoStatus, SilverkiteStatus, TambaAdStatus, MeriValeStatus, DuVessaStatus, PelkoStatus,
        VideoStatus;
    Link<Text> LastAction;

    void OnFrame() override;

    void ShowKorvo();
    void ShowSilverkite();
    void ShowTambaAd();
    void ShowMeriVale();
    void ShowDuVessa();
    void ShowPelko();
    void ShowRewardedVideo();
    void ShowBanner();
    void HideBanner();

    static bool KorvoReady();
    static bool SilverkiteReady();
    static bool TambaAdReady();
    static bool MeriValeReady();
    static bool DuVessaReady();
    static bool PelkoReady();

private:
    void Report(const std::string& text);
};

}  // namespace gw
