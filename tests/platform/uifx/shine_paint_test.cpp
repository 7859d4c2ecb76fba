#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/uifx/shine_effect.h"
#include "platform/ui/ui_fixture.h"

namespace gw {
namespace {

// The shine band is painted over its image while it sweeps, as white light that is strongest at the band's
// centre, and not at all while resting or over a label.
struct ShinePaintTest : test::UiFixture {
    ImGuiContext* context = ImGui::CreateContext();

    ShinePaintTest() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1280, 720};
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ShinePaintTest() override { ImGui::DestroyContext(context); }

    // The brightest white drawn this frame (its alpha), 0 when none.
    int BrightestWhite() {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        DrawUi(world.scene(), list, {1280, 720});
        int best = 0;
        for (const ImDrawVert& v : list->VtxBuffer)
            if ((v.col & 0x00FFFFFF) == 0x00FFFFFF) best = std::max(best, static_cast<int>(v.col >> 24));
        ImGui::EndFrame();
        return best;
    }
};

TEST_F(ShinePaintTest, PaintsWhileSweepingOverImagesOnly) {
    GameObject& canvas = MakeCanvas();
    GameObject& icon = MakeRect("Icon", canvas, {640, 360}, {200, 200});
    icon.GetComponent<Image>()->color = Color{0.2f, 0.2f, 0.2f, 1};
    ShineEffect& shine = icon.AddComponent<ShineEffect>();
    shine.duration = 1.0f;
    world.Step();
    EXPECT_EQ(BrightestWhite(), 0);  // not playing

    shine.Play();
    world.RunFor(0.5);  // the band crosses the middle
    EXPECT_GT(BrightestWhite(), 128);

    GameObject& label = MakeRect("Label", canvas, {200, 100}, {300, 60}, false);
    label.AddComponent<Text>().text = "Day 1";
    label.GetComponent<Text>()->color = Color{0.2f, 0.2f, 0.2f, 1};
    label.AddComponent<ShineEffect>().Play();
    icon.Hide();
    world.RunFor(0.5);
    EXPECT_EQ(BrightestWhite(), 0);
}

}  // namespace
}  // namespace gw
