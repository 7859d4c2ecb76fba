#pragma once
// The driven vehicle's speed in km/h and its gear (D or R), shown with the driving controls.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Text;

class SpeedReadout : public Behaviour {
public:
    Link<Text> speedText;
    Link<Text> gearText;

    void OnFrame() override;
};

}  // namespace gw
