/*
 * Runs registered draw callbacks from one renderer overlay and turns each Button() call into its
 * own undecorated ImGui window. The first AddDrawer registers the overlay; each DrawAll pass then
 * empties the label list, which the drawers' Button() calls refill. Everything shares one unlocked
 * static state, so calls must not overlap across threads.
 */
#include "platform/adsdk/immediate_ui.h"

#include <imgui.h>

#include <algorithm>

#include "platform/adsdk/ad_simulation.h"
#include "platform/render/render_system.h"

namespace gw::adsdk {

namespace {

struct State {
    int next = 1;
    std::vector<std::pair<int, std::function<void()>>> drawers;
    std::vector<std::string> labels;
    std::string pressNext;
    int overlay = 0;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

ImmediateUi::DrawerId ImmediateUi::AddDrawer(std::function<void()> draw) {
    State& s = S();
    // Registered once and kept; with no drawers left, the second callback returns false.
    if (!s.overlay) s.overlay = RenderSystem::AddOverlay([] { DrawAll(); }, [] { return !S().drawers.empty(); });
    const int id = s.next++;
    s.drawers.emplace_back(id, std::move(draw));
    return id;
}

void ImmediateUi::RemoveDrawer(DrawerId id) {
    auto& d = S().drawers;
    d.erase(std::remove_if(d.begin(), d.end(), [id](const auto& p) { return p.first == id; }), d.end());
}

bool ImmediateUi::Button(const std::string& label, float x, float y, float width, float height) {
    State& s = S();
    s.labels.push_back(label);
    bool pressed = false;
    // A simulated press is used up by the first matching button; an unmatched one stays pending
    // for later passes.
    if (!s.pressNext.empty() && s.pressNext == label) {
        s.pressNext.clear();
        pressed = true;
    }
    if (ImGui::GetCurrentContext()) {
        // The id follows draw order, so the third button gets "##immediate3" and equal labels stay
        // distinct; ImGui hides text from "##" on.
        const std::string id = "##immediate" + std::to_string(s.labels.size());
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(width, height));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin(id.c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
        if (ImGui::Button((label + id).c_str(), ImVec2(width, height))) pressed = true;
        ImGui::End();
        ImGui::PopStyleVar();
    }
    return pressed;
}

void ImmediateUi::DrawAll() {
    State& s = S();
    // Cleared before the early return, so drawnLabels() is empty during a full-screen ad.
    s.labels.clear();
    if (AdSimulation::Get().fullScreenShown()) return;
    // A drawer may add or remove drawers.
    auto drawers = s.drawers;
    for (auto& [id, fn] : drawers) {
        // Checked against the live list, so a drawer removed earlier in this pass is skipped; one
        // added now waits for the next.
        const bool still = std::any_of(s.drawers.begin(), s.drawers.end(),
                                       [id = id](const auto& p) { return p.first == id; });
        if (still && fn) SafeCall("immediate UI", fn);
    }
}

const std::vector<std::string>& ImmediateUi::drawnLabels() {
    return S().labels;
}
void ImmediateUi::PressNext(const std::string& label) {
    S().pressNext = label;
}

}  // namespace gw::adsdk
