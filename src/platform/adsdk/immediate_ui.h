#pragma once
// Immediate-mode buttons for game code, drawn in the renderer's overlay pass with Dear ImGui (game folders
// never see ImGui). A drawer runs once per drawn frame and calls Button(); Button() answers whether it was
// pressed this frame. While a full-screen ad is up the drawers are not run: the ad covers them.
#include <functional>
#include <string>
#include <vector>

namespace gw::adsdk {

class ImmediateUi {
public:
    using DrawerId = int;
    static DrawerId AddDrawer(std::function<void()> draw);
    static void RemoveDrawer(DrawerId id);

    // A button at (x, y) pixels from the top-left of the screen.
    static bool Button(const std::string& label, float x, float y, float width, float height);

    // Runs every drawer (the overlay pass calls it; tests call it directly, without ImGui).
    static void DrawAll();
    // Tests: the labels drawn by the last DrawAll, and a press of the button with this label in the next one.
    static const std::vector<std::string>& drawnLabels();
    static void PressNext(const std::string& label);
};

}  // namespace gw::adsdk
