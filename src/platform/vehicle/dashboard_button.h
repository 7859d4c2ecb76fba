#pragma once
// A button of the vehicle dashboard. Pressing it works on the vehicle the player drives: engine, driver
// aids, lamps, indicators, gear. Its image shows whether its function is on. Rules of the game go into
// beforePress (this button) or beforeAnyPress (every dashboard button), which run before the action.
#include <functional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/ui/pointer_events.h"

namespace gw {

class VehicleController;

enum class DashboardButtonType {
    StartEngine,
    ABS,
    ESP,
    TCS,
    Headlights,
    IndicatorLeft,
    IndicatorRight,
    HazardLights,
    Gear
};
REGISTER_ENUM(DashboardButtonType, StartEngine, ABS, ESP, TCS, Headlights, IndicatorLeft, IndicatorRight,
              HazardLights, Gear)

class DashboardButton : public Behaviour,
                        public IPointerClickHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPressFeedback {
public:
    using Hook = std::function<void(DashboardButton&)>;

    DashboardButtonType type = DashboardButtonType::StartEngine;
    Color onColor{1, 0.85f, 0.2f, 1};
    Color offColor{1, 1, 1, 1};

    std::vector<Hook> beforePress;
    // Process-wide; Add returns a handle for Remove, so a scene's rule goes away with the scene.
    static int AddBeforeAnyPress(Hook hook);
    static void RemoveBeforeAnyPress(int handle);

    void Press();
    // Whether this button's function is on for the driven vehicle (the gear button: reverse).
    bool active() const;

    void OnPointerClick(PointerEventData&) override { Press(); }
    void OnPointerDown(PointerEventData&) override { ++heldBy_; }
    void OnPointerUp(PointerEventData&) override { heldBy_ = heldBy_ > 0 ? heldBy_ - 1 : 0; }
    void OnDisable() override { heldBy_ = 0; }
    float pressDepth() const override { return heldBy_ > 0 ? 1.0f : 0.0f; }
    void OnFrame() override;

private:
    int heldBy_ = 0;
};

}  // namespace gw
