/*
 * Turns a press into one action on the player's vehicle and shows that vehicle's state on the
 * button's image. Press runs the process-wide hooks, then the button's own, then acts by type.
 * OnFrame colours the image from active(), which reads the vehicle itself, so the button also
 * follows changes made elsewhere.
 */
#include "platform/vehicle/dashboard_button.h"

#include <algorithm>
#include <utility>

#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {
struct AnyPressHooks {
    // Handles count up and are not given out again, so removing one a second time does nothing.
    int next = 1;
    std::vector<std::pair<int, DashboardButton::Hook>> hooks;
};
AnyPressHooks& Hooks() {
    // Created on first use, so hooks can be added even during static initialisation.
    static AnyPressHooks h;
    return h;
}
}  // namespace

int DashboardButton::AddBeforeAnyPress(Hook hook) {
    int id = Hooks().next++;
    Hooks().hooks.emplace_back(id, std::move(hook));
    return id;
}

void DashboardButton::RemoveBeforeAnyPress(int handle) {
    auto& h = Hooks().hooks;
    h.erase(std::remove_if(h.begin(), h.end(), [&](auto& p) { return p.first == handle; }), h.end());
}

void DashboardButton::Press() {
    Link<DashboardButton> self(this);
    // A copy, because a hook may add or remove hooks while the loop runs. One removed during this
    // press can still be called, and one added waits for the next press.
    auto global = Hooks().hooks;
    for (auto& entry : global) {
        Hook& h = entry.second;
        if (h && self.get()) Engine::Get().Guard(this, "beforeAnyPress", [&] { h(*this); });
    }
    auto local = beforePress;
    for (auto& h : local)
        if (h && self.get()) Engine::Get().Guard(this, "beforePress", [&] { h(*this); });
    if (!self.get()) return;
    VehicleController* v = VehicleController::Player();
    // Without a player vehicle the hooks have still run; only the action is dropped.
    if (!v) return;
    // Read after the hooks, so a hook that changes type changes the action.
    switch (type) {
        case DashboardButtonType::StartEngine:
            v->ToggleEngine();
            break;
        case DashboardButtonType::ABS:
            v->ABS = !v->ABS;
            break;
        case DashboardButtonType::ESP:
            v->ESP = !v->ESP;
            break;
        case DashboardButtonType::TCS:
            v->TCS = !v->TCS;
            break;
        case DashboardButtonType::Headlights:
            v->SetHeadlights(!v->headlightsOn);
            break;
        case DashboardButtonType::IndicatorLeft:
            // The other side is passed as off, so the two indicators replace each other. With the
            // hazard lights on, this turns both off.
            v->SetIndicators(!v->indicatorLeft, false);
            break;
        case DashboardButtonType::IndicatorRight:
            v->SetIndicators(false, !v->indicatorRight);
            break;
        case DashboardButtonType::HazardLights: {
            // A single lit indicator does not count as hazard lights: with only the left on, a
            // press lights both.
            bool both = v->indicatorLeft && v->indicatorRight;
            v->SetIndicators(!both, !both);
            break;
        }
        case DashboardButtonType::Gear:
            v->ToggleGear();
            break;
    }
}

bool DashboardButton::active() const {
    VehicleController* v = VehicleController::Player();
    if (!v) return false;
    switch (type) {
        case DashboardButtonType::StartEngine:
            return v->engineRunning;
        case DashboardButtonType::ABS:
            return v->ABS;
        case DashboardButtonType::ESP:
            return v->ESP;
        case DashboardButtonType::TCS:
            return v->TCS;
        case DashboardButtonType::Headlights:
            return v->headlightsOn;
        // Both lamps lit means hazard lights, so neither direction button shows as on then.
        case DashboardButtonType::IndicatorLeft:
            return v->indicatorLeft && !v->indicatorRight;
        case DashboardButtonType::IndicatorRight:
            return v->indicatorRight && !v->indicatorLeft;
        case DashboardButtonType::HazardLights:
            return v->indicatorLeft && v->indicatorRight;
        case DashboardButtonType::Gear:
            return v->gear() < 0;
    }
    return false;
}

void DashboardButton::OnFrame() {
    if (Image* img = gameObject().GetComponent<Image>()) img->color = active() ? onColor : offColor;
}

REGISTER_COMPONENT(DashboardButton, type, onColor, offColor);
REGISTER_METHODS(DashboardButton, Press);

}  // namespace gw
