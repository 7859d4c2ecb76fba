// The overlays as a player sees them in a window: drawn with Dear ImGui, closed by their controls.
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/adsdk/ad_simulation.h"
#include "platform/adsdk/immediate_ui.h"
#include "support/test_world.h"

namespace gw::adsdk {
namespace {

// Joins two clocks that move separately: the world's steps run the countdown, while drawn ImGui
// frames handle the pointer. A test has to advance both to get an overlay closed.
class AdOverlaysDrawTest : public ::testing::Test {
protected:
    AdOverlaysDrawTest() {
        AdSimulation::Get().Reset();
        // With this flag off, an ended countdown only enables the close control and does not close
        // the overlay.
        AdSimulation::Get().closeWhenCountdownEnds = false;  // windowed: overlays wait for their control
        world.engine().AddSystem(&overlays);
        ctx = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        // Keeps ImGui from reading or writing its settings file in the working directory.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // ImGui needs a built font atlas before the first frame. Asking for the pixels builds it;
        // the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~AdOverlaysDrawTest() override {
        ImGui::DestroyContext(ctx);
        AdSimulation::Get().Reset();
        world.engine().RemoveSystem(&overlays);
    }
    // One drawn frame with the pointer at (x, y), pressed or not.
    int Frame(float x = -1, float y = -1, bool down = false) {
        // The default pointer position of -1, -1 lies outside the display, so a plain call hovers
        // over nothing. The returned vertex count is above zero when something was drawn.
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        AdOverlays::DrawOverlays();
        ImmediateUi::DrawAll();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }
    // An ImGui button reacts to a press followed by a release over it, so hover, press and release
    // each need a frame of their own.
    void Click(float x, float y) {
        Frame(x, y, false);
        Frame(x, y, true);
        Frame(x, y, false);
    }
    // The result is written through the reference when the overlay closes, so the variable must
    // outlive it. Empty means still open, false closed after the countdown, true closed before its
    // end.
    std::uint64_t Show(OverlayKind kind, std::optional<bool>& early) {
        AdOverlay o;
        o.network = "Korvo";
        o.kind = kind;
        // Zero means no countdown, as banners stay up.
        o.countdownSeconds = kind == OverlayKind::Banner ? 0 : 5;
        return AdSimulation::Get().ShowOverlay(o, [&early](bool e) { early = e; });
    }

    test::TestWorld world{0.1};
    AdOverlays overlays{false};
    ImGuiContext* ctx = nullptr;
};

TEST_F(AdOverlaysDrawTest, InterstitialClosesOnlyByItsControlOnceTheCountdownIsOver) {
    std::optional<bool> early;
    Show(OverlayKind::Interstitial, early);
    EXPECT_GT(Frame(), 0);
    Click(745, 45);  // the close control is disabled during the countdown
    EXPECT_FALSE(early.has_value());
    // 6 s is past the 5 s countdown, so from here on the control accepts a click.
    world.RunFor(6);
    EXPECT_TRUE(world.engine().paused()) << "a window waits for the player";
    EXPECT_FALSE(early.has_value());
    Click(745, 45);
    EXPECT_EQ(early, false);
    EXPECT_FALSE(world.engine().paused());
    EXPECT_TRUE(AdSimulation::Get().overlays().empty());
}

TEST_F(AdOverlaysDrawTest, VideoCanBeSkippedBeforeItsEnd) {
    std::optional<bool> early;
    Show(OverlayKind::Video, early);
    world.RunFor(1);
    Click(745, 45);
    EXPECT_EQ(early, true);
}

TEST_F(AdOverlaysDrawTest, BannerDrawsWithoutCoveringImmediateButtons) {
    std::optional<bool> early;
    Show(OverlayKind::Banner, early);
    bool pressed = false;
    auto id = ImmediateUi::AddDrawer([&] {
        if (ImmediateUi::Button("Show Ad", 10, 100, 250, 200)) pressed = true;
    });
    EXPECT_GT(Frame(), 0);
    Click(100, 200);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(world.engine().paused());
    // The drawer refers to a local variable and must be removed before the test returns.
    ImmediateUi::RemoveDrawer(id);
}

}  // namespace
}  // namespace gw::adsdk
