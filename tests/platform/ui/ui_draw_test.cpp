/*
 * Renders small UI trees through DrawUi and inspects the ImGui vertices and commands that come
 * out, not pixels. The fixture opens one ImGui frame in its constructor and closes it in its
 * destructor, and tests draw into that frame's foreground list. Elements are told apart by vertex
 * colour, so each one under check has a colour of its own. The list has to be reset before a
 * second DrawUi, or vertices of the earlier pass would be counted too.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_sprites.h"
#include "ui_fixture.h"

namespace gw {
namespace {

// Draws into a real ImGui draw list without a window: fonts are built in memory.
struct DrawTest : test::UiFixture {
    // Created as a member initialiser so that a context is current before the constructor body
    // calls GetIO.
    ImGuiContext* context = ImGui::CreateContext();
    ImDrawList* list = nullptr;

    DrawTest() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1280, 720};
        // A null name keeps ImGui from loading or saving its settings file during tests.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels is what builds the font atlas, which has to be ready before
        // NewFrame; the returned pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        list = ImGui::GetForegroundDrawList();
    }
    // The open frame is ended before its context goes. The sprite lookup is cleared because it is
    // set through a static call and could otherwise outlive the test whose locals it captures by
    // reference.
    ~DrawTest() override {
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
        UiSprites::SetLookup(nullptr);
    }
    // Vertices drawn with this exact colour.
    int Count(ImU32 color) {
        int n = 0;
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.col == color) ++n;
        return n;
    }
};

TEST_F(DrawTest, ImagesTextsAndGroupAlpha) {
    GameObject& canvas = MakeCanvas();
    GameObject& bar = MakeRect("Bar", canvas, {640, 100}, {400, 40});
    Image& img = *bar.GetComponent<Image>();
    img.color = {1, 0, 0, 1};
    img.type = ImageType::Filled;
    img.fillAmount = 0.5f;
    GameObject& dial = MakeRect("Dial", canvas, {100, 600}, {100, 100});
    Image& radial = *dial.GetComponent<Image>();
    radial.color = {0, 1, 0, 1};
    radial.type = ImageType::Filled;
    radial.fillMethod = FillMethod::Radial360;
    radial.fillAmount = 0.3f;
    GameObject& faded = MakeRect("Faded", canvas, {900, 400}, {100, 100});
    faded.GetComponent<Image>()->color = {0, 0, 1, 1};
    faded.AddComponent<CanvasGroup>().alpha = 0.5f;
    Text& label = MakeRect("Title", canvas, {640, 600}, {600, 100}, false).AddComponent<Text>();
    label.text = "Groundworks site";
    label.fontSize = 40;
    label.alignment = TextAnchor::MiddleCenter;
    label.color = {1, 1, 0, 1};
    GameObject& hidden = MakeRect("Hidden", canvas, {10, 10}, {10, 10});
    hidden.GetComponent<Image>()->color = {1, 0, 1, 1};
    hidden.Hide();

    DrawUi(world.scene(), list, {1280, 720});
    EXPECT_GT(Count(IM_COL32(255, 0, 0, 255)), 0);
    EXPECT_GT(Count(IM_COL32(0, 255, 0, 255)), 0);
    // Half of 255 is 127.5, which rounds to 128.
    EXPECT_GT(Count(IM_COL32(0, 0, 255, 128)), 0);  // half alpha from the group
    EXPECT_GT(Count(IM_COL32(255, 255, 0, 255)), 0);
    EXPECT_EQ(Count(IM_COL32(255, 0, 255, 255)), 0);
    // The half-filled bar covers the left half of its rect (ImGui's y runs down).
    float maxX = 0;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == IM_COL32(255, 0, 0, 255)) maxX = std::max(maxX, v.pos.x);
    // The bar spans x 440 to 840, so half full ends at 440 + 400 * 0.5 = 640.
    EXPECT_NEAR(maxX, 640, 1.0);
}

TEST_F(DrawTest, TexturedImagesUseTheRenderersTexture) {
    // Only the address of this int matters: it serves as the texture handle to look for in the
    // draw commands.
    int texture = 0;
    UiSprites::SetLookup([&](const std::string& name) -> std::optional<SpriteInfo> {
        if (name == "Coin") return SpriteInfo{&texture, 64, 32};
        return std::nullopt;
    });
    GameObject& canvas = MakeCanvas();
    GameObject& coin = MakeRect("Coin", canvas, {640, 360}, {10, 10});
    Image& img = *coin.GetComponent<Image>();
    img.sprite = "Coin";
    EXPECT_TRUE(img.SetNativeSize());
    EXPECT_EQ(coin.GetComponent<RectTransform>()->sizeDelta, (Vec2{64, 32}));
    img.sprite = "Missing";
    EXPECT_FALSE(img.SetNativeSize());
    // The known sprite is put back before drawing, so that a command with its texture can be
    // expected.
    img.sprite = "Coin";
    DrawUi(world.scene(), list, {1280, 720});
    bool used = false;
    for (const ImDrawCmd& cmd : list->CmdBuffer) used = used || cmd.TextureId == static_cast<ImTextureID>(&texture);
    EXPECT_TRUE(used);
}

// Held buttons draw darker and smaller about their centre (label too); see-through controls sit on an
// opaque plate whether held or not.
TEST_F(DrawTest, HeldButtonIsDarkerAndSmallerOnAnOpaquePlate) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = MakeRect("Go", canvas, {640, 360}, {200, 100});
    go.GetComponent<Image>()->color = {0, 1, 0, 0.5f};
    go.AddComponent<Button>();
    Text& label = MakeRect("Label", go, {100, 50}, {200, 100}, false).AddComponent<Text>();
    label.text = "GO";
    label.fontSize = 30;
    label.color = {1, 1, 0, 1};
    // Measures the horizontal span of one colour. With no vertex of that colour the result is
    // about -2e9, so it means something only when Count is above zero.
    auto extent = [&](ImU32 color) {
        float lo = 1e9f, hi = -1e9f;
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.col == color) lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
        return hi - lo;
    };
    const ImU32 plate = IM_COL32(31, 41, 51, 255);
    DrawUi(world.scene(), list, {1280, 720});
    EXPECT_GT(Count(IM_COL32(0, 255, 0, 128)), 0);
    EXPECT_GT(Count(plate), 0);
    const float upWidth = extent(IM_COL32(0, 255, 0, 128));
    const float upText = extent(IM_COL32(255, 255, 0, 255));
    EXPECT_NEAR(upWidth, 200, 1.0);

    Frame({InputEvent::PointerDown(kMousePointer, {640, 360})});
    list->_ResetForNewFrame();
    DrawUi(world.scene(), list, {1280, 720});
    EXPECT_EQ(Count(IM_COL32(0, 255, 0, 128)), 0) << "a held button is tinted darker";
    // The tint scales green to 255 * 0.78 = 198.9, rounded to 199, and leaves the alpha of 128
    // alone.
    const ImU32 held = IM_COL32(0, 199, 0, 128);  // the default pressed tint, 0.78
    EXPECT_GT(Count(held), 0);
    EXPECT_GT(Count(plate), 0);
    // With an unpressed width of about 200, the held button has to be narrower than 195 but wider
    // than 170, so it shrinks visibly without collapsing.
    EXPECT_LT(extent(held), upWidth - 5);
    EXPECT_GT(extent(held), upWidth * 0.85f);
    EXPECT_LT(extent(IM_COL32(255, 255, 0, 255)), upText);

    Frame({InputEvent::PointerUp(kMousePointer, {640, 360})});
    Frame({InputEvent::PointerMove(kMousePointer, {20, 20})});  // no longer hovered either
    list->_ResetForNewFrame();
    DrawUi(world.scene(), list, {1280, 720});
    EXPECT_NEAR(extent(IM_COL32(0, 255, 0, 128)), 200, 1.0);
}

}  // namespace
}  // namespace gw
