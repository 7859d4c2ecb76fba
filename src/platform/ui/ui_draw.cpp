/*
 * Paints the nodes of the current UI tree in their given order. DrawUi first walks all nodes to
 * collect tints and held controls, because a control can affect graphics on other nodes, and then
 * walks them again to draw. Each node passes through shrink, clip, its images and texts, the hold
 * gauge and the registered painters, in that order. Layout stays in pixels with y up until
 * Frame::At flips it for ImGui. UiFontRequests reads the same tree, so the sizes it reports follow
 * from the same node scales.
 */
#include "platform/ui/ui_draw.h"

#include <cstring>

#include "platform/ui/ui_fonts.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_sprites.h"
#include "platform/ui/ui_tree.h"

namespace gw {
namespace {

struct Frame {
    ImDrawList* dl;
    float height;  // screen height, to flip y into ImGui's top-left origin
    float width;
    // On a screen 1080 high, y 1000 becomes 80. A rect's top-left corner for ImGui is therefore
    // (x, yMax) and its bottom-right (xMax, y).
    ImVec2 At(Vec2 p) const { return {p.x, height - p.y}; }
    ImVec2 At(float x, float y) const { return {x, height - y}; }
};

ImU32 ToColor(Color c) {
    // NaN and infinities become 0 before the clamp, so lround gets a finite number. 0.5 gives
    // 127.5, which rounds to 128.
    auto ch = [](float v) { return static_cast<int>(std::lround(Clamp01(std::isfinite(v) ? v : 0) * 255)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Fits the sprite's aspect inside r, centred.
Rect FitAspect(const Rect& r, const SpriteInfo& s) {
    // An empty sprite or rect has no usable aspect; returning r here also keeps the divisions
    // below from dividing by zero.
    if (s.width <= 0 || s.height <= 0 || r.width <= 0 || r.height <= 0) return r;
    float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    Rect out = r;
    // The rect is wider than the sprite, so height decides: a square sprite in 200 x 100 becomes
    // 100 x 100, moved right by 50. Otherwise width decides and the spare height is split.
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

// A textured (or white-pixel) fan from the centre of r along its border, sweeping `sweep` degrees.
void RadialFill(const Frame& f, const Rect& r, ImTextureID tex, ImU32 col, float startDeg, float sweepDeg,
                bool clockwise) {
    if (sweepDeg <= 0 || r.width <= 0 || r.height <= 0) return;
    Vec2 c = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Angles grow counter-clockwise with y up, so a clockwise sweep subtracts.
    float dir = clockwise ? -1.0f : 1.0f;
    // Sample angles every 5 degrees plus the rect's corners, so the border stays exact.
    std::vector<float> steps{0, sweepDeg};
    // 0 and the full sweep are already in the list, so only the angles strictly between them are
    // added.
    for (float a = 5; a < sweepDeg; a += 5) steps.push_back(a);
    float corner = std::atan2(hh, hw) * kRad2Deg;
    for (float k : {corner, 180 - corner, 180 + corner, 360 - corner}) {
        // The corner's angle measured along the sweep from its start. Adding 720 keeps fmod's
        // input positive. In a 200 x 100 rect the top right corner is at 26.6 degrees; clockwise
        // from -90 it is reached after 243.4, and is used only if the sweep goes further.
        float rel = std::fmod((k - startDeg) * dir + 720.0f, 360.0f);
        if (rel > 0 && rel < sweepDeg) steps.push_back(rel);
    }
    std::sort(steps.begin(), steps.end());
    ImVec2 whiteUv = ImGui::GetFontTexUvWhitePixel();
    auto uvOf = [&](Vec2 p) -> ImVec2 {
        if (!tex) return whiteUv;
        return {(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height};
    };
    auto border = [&](float rel) {
        float a = (startDeg + dir * rel) * kDeg2Rad;
        float cx = std::cos(a), cy = std::sin(a);
        // Distance from the centre to the nearer of the side and the top or bottom edge along this
        // ray. In 200 x 100 at 45 degrees these are 141.4 and 70.7, so the ray ends on the top
        // edge. A ray almost parallel to an edge gets FLT_MAX for it, which avoids dividing by
        // zero.
        float t = std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : FLT_MAX,
                           std::fabs(cy) > 1e-6f ? hh / std::fabs(cy) : FLT_MAX);
        return Vec2{c.x + cx * t, c.y + cy * t};
    };
    // Without a sprite the font atlas is bound, since its white pixel lets the vertex colour
    // through unchanged.
    ImTextureID texture = tex ? tex : ImGui::GetIO().Fonts->TexID;
    f.dl->PushTextureID(texture);
    int tris = static_cast<int>(steps.size()) - 1;
    // The texture must be pushed before this, as the reserved indices are added to the current
    // draw command. The loop below has to write exactly the reserved amount: three indices and
    // three vertices per triangle.
    f.dl->PrimReserve(tris * 3, tris * 3);
    for (int i = 0; i < tris; ++i) {
        Vec2 a = border(steps.at(static_cast<std::size_t>(i)));
        Vec2 b = border(steps.at(static_cast<std::size_t>(i) + 1));
        for (Vec2 p : {c, a, b}) {
            // The index goes first: PrimWriteVtx advances _VtxCurrentIdx, so here it still names
            // the vertex about to be written.
            f.dl->PrimWriteIdx(static_cast<ImDrawIdx>(f.dl->_VtxCurrentIdx));
            f.dl->PrimWriteVtx(f.At(p), uvOf(p), col);
        }
    }
    f.dl->PopTextureID();
}

// Held controls shrink towards their centre by this much, and their plate is this colour.
constexpr float kPressedScale = 0.94f;
constexpr float kPressedDarken = 0.82f;
const Color kControlPlate{0.12f, 0.16f, 0.2f, 1};

void DrawImage(const Frame& f, const UiNode& n, const Image& img, Color color, float plateAlpha = 0) {
    // This is also how the check mark of a toggle that is off disappears, as its tint has zero
    // alpha.
    if (color.a <= 0) return;
    ImU32 col = ToColor(color);
    auto sprite = UiSprites::Find(img.sprite);
    ImTextureID tex = sprite ? static_cast<ImTextureID>(sprite->texture) : nullptr;
    Rect r = (sprite && img.preserveAspect) ? FitAspect(n.rect, *sprite) : n.rect;
    if (r.width <= 0 || r.height <= 0) return;
    // Panels and buttons get soft corners; a backdrop that covers the screen stays square to its edges.
    bool coversScreen = r.width >= f.width - 0.5f && r.height >= f.height - 0.5f;
    // Six canvas units, but at most half the shorter side: at scale 2 that is 12 pixels, cut to 8
    // on a bar 16 high. Only plain fills use it; a textured image is drawn with square corners.
    float rounding = coversScreen ? 0.0f : std::min(6.0f * n.scale, std::min(r.width, r.height) * 0.5f);
    Rect part = r;
    ImVec2 uv0{0, 0}, uv1{1, 1};
    if (img.type == ImageType::Filled) {
        float amount = img.fillAmount;
        if (amount <= 0) return;
        if (img.fillMethod == FillMethod::Radial360) {
            static constexpr float kStart[] = {-90, 0, 90, 180};  // bottom, right, top, left
            // An origin outside 0..3 uses the nearest valid entry instead of reading past the
            // table.
            float start = kStart[std::clamp(img.fillOrigin, 0, 3)];
            RadialFill(f, r, tex, col, start, amount * 360.0f, img.fillClockwise);
            return;
        }
        // Rect and texture coordinates are cut by the same share, so the sprite is revealed rather
        // than squeezed. A horizontal fill of 0.25 from the end of a 200 wide rect draws the last
        // 50 pixels with u from 0.75 to 1.
        bool fromEnd = img.fillOrigin == 1;
        if (img.fillMethod == FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (fromEnd) part.x = r.xMax() - part.width;
            uv0.x = fromEnd ? 1 - amount : 0;
            uv1.x = fromEnd ? 1 : amount;
        } else {
            part.height = r.height * amount;
            if (fromEnd) part.y = r.yMax() - part.height;
            uv0.y = fromEnd ? 0 : 1 - amount;  // texture v runs downwards
            uv1.y = fromEnd ? amount : 1;
        }
    }
    ImVec2 topLeft = f.At(part.x, part.yMax()), bottomRight = f.At(part.xMax(), part.y);
    // A see-through control sits on an opaque plate, so road, grass and sky behind it do not change it.
    if (plateAlpha > 0 && color.a < 0.98f && !coversScreen) {
        // The plate has to be drawn before the image to lie under it. It takes the node's alpha
        // rather than the image's, so it stays solid under a faint image yet fades with its canvas
        // group.
        Color plate = kControlPlate;
        plate.a = plateAlpha;
        f.dl->AddRectFilled(topLeft, bottomRight, ToColor(plate), std::min(rounding, std::min(part.width, part.height) * 0.5f));
    }
    if (tex) {
        f.dl->AddImage(tex, topLeft, bottomRight, uv0, uv1, col);
    } else {
        f.dl->AddRectFilled(topLeft, bottomRight, col, std::min(rounding, std::min(part.width, part.height) * 0.5f));
    }
}

void DrawText(const Frame& f, const UiNode& n, const Text& t, Color color) {
    if (t.text.empty() || t.fontSize <= 0 || color.a <= 0) return;
    float size = static_cast<float>(t.fontSize) * n.scale;
    // The baked size at least as large as the text on screen, so glyphs are only ever scaled down.
    ImFont* font = UiFonts::For(size, t.bold);
    if (!font) font = ImGui::GetFont();
    if (!font) return;
    // When the chosen font's name doesn't contain "Bold", weight is imitated below by drawing each
    // line twice, slightly apart.
    const bool fauxBold = t.bold && !(font->ConfigData && std::strstr(font->ConfigData->Name, "Bold"));
    // CalcWordWrapPositionA expects a scale relative to the font's baked size, not a size in
    // pixels.
    float wrapScale = size / font->FontSize;
    // Break into lines: explicit newlines, then word wrap at the rect's width.
    std::vector<std::string_view> lines;
    std::string_view all = t.text;
    while (true) {
        std::size_t nl = all.find('\n');
        std::string_view para = all.substr(0, nl);
        const char* s = para.data();
        const char* end = para.data() + para.size();
        // An empty paragraph still takes up a line, so blank lines in the text keep their height.
        if (s == end) lines.push_back(para);
        while (s < end) {
            const char* cut = end;
            if (t.wrap && n.rect.width > 0) {
                cut = font->CalcWordWrapPositionA(wrapScale, s, end, n.rect.width);
                // Without this step of one byte the loop would never end when nothing fits.
                if (cut == s) cut = s + 1;  // a word wider than the rect still moves on
            }
            lines.emplace_back(s, static_cast<std::size_t>(cut - s));
            // The spaces at a wrap point are dropped, so the next line starts flush with its first
            // word.
            s = cut;
            while (s < end && *s == ' ') ++s;
        }
        if (nl == std::string_view::npos) break;
        all = all.substr(nl + 1);
    }
    // Relies on TextAnchor listing left, centre, right within upper, middle, lower: MiddleRight is
    // 5, which gives column 2 and row 1.
    int column = static_cast<int>(t.alignment) % 3, row = static_cast<int>(t.alignment) / 3;
    float total = size * static_cast<float>(lines.size());
    // The top edge of the first line, with y up. Three lines of size 20 centred in the rect start
    // 30 above its centre, and each further line sits 20 lower.
    float top = row == 0 ? n.rect.yMax() : row == 1 ? n.rect.center().y + total * 0.5f : n.rect.y + total;
    ImU32 col = ToColor(color);
    float boldOffset = std::max(1.0f, size / 30.0f);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines.at(i);
        // Each line is measured separately, so centring and right alignment work per line rather
        // than for the block.
        float w = font->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
        float x = column == 0 ? n.rect.x : column == 1 ? n.rect.center().x - w * 0.5f : n.rect.xMax() - w;
        ImVec2 at = f.At(x, top - size * static_cast<float>(i));
        f.dl->AddText(font, size, at, col, line.data(), line.data() + line.size());
        if (fauxBold) f.dl->AddText(font, size, {at.x + boldOffset, at.y}, col, line.data(), line.data() + line.size());
    }
}

}  // namespace

namespace {
// By the number of the effect's type, so a frame compares numbers rather than type names.
std::vector<std::pair<detail::TypeNumber, UiPainter>>& Painters() {
    // Created on first use, so a painter can be registered during static initialisation in another
    // source file.
    static std::vector<std::pair<detail::TypeNumber, UiPainter>> painters;
    return painters;
}
}  // namespace

void RegisterUiPainter(std::type_index effectType, UiPainter painter) {
    // Entries are not checked for duplicates: several painters for one type all run, in the order
    // they were registered.
    Painters().emplace_back(detail::NumberOf(effectType), painter);
}

void UiFontRequests(Scene& scene, Vec2 screenSize, std::vector<std::pair<float, bool>>& out) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return;
    // Uses DrawText's size formula before any shrink of held controls: font size 14 at scale 2
    // asks for 28. Texts that DrawText would skip for being empty or sizeless are left out;
    // repeated sizes are not merged, and out is appended to, not cleared.
    for (const UiNode& n : CurrentUiTree(scene, screenSize))
        for (const Text* t : n.object->GetComponents<Text>())
            if (!t->text.empty() && t->fontSize > 0) out.emplace_back(static_cast<float>(t->fontSize) * n.scale, t->bold);
}

void DrawUi(Scene& scene, ImDrawList* drawList, Vec2 screenSize) {
    if (!drawList || screenSize.x <= 0 || screenSize.y <= 0) return;
    const std::vector<UiNode>& nodes = CurrentUiTree(scene, screenSize);
    // Buttons tint their graphics; toggles hide their check marks while off.
    std::unordered_map<const Graphic*, Color> tints;
    for (const UiNode& n : nodes) {
        for (std::size_t i = 0; i < n.object->components().size(); ++i) {
            Selectable* s = n.object->ComponentAt<Selectable>(i);
            if (!s || !s->isActiveAndEnabled()) continue;
            if (Graphic* g = s->graphic()) {
                // n.interactable comes from the tree; when it is false the disabled colour is used
                // whatever the control's own state says.
                Color t = n.interactable ? s->tint() : s->disabledColor;
                auto [it, fresh] = tints.emplace(g, t);
                // Several controls may share a graphic, and their tints then multiply: 0.78 twice
                // gives about 0.61.
                if (!fresh) it->second = Multiply(it->second, t);
            }
            if (auto* toggle = n.object->ComponentAt<Toggle>(i); toggle && !toggle->isOn)
                if (Graphic* mark = toggle->graphic.get()) tints[mark] = Color::Clear();
        }
    }
    // Held controls: their rect (to shrink their whole subtree about its centre) and how far they are held.
    struct Held {
        Rect rect;
        float depth;
        bool showsDepth;
    };
    std::unordered_map<const GameObject*, Held> held;
    std::unordered_map<const GameObject*, bool> controls;
    for (const UiNode& n : nodes) {
        const auto& comps = n.object->components();
        for (std::size_t i = 0; i < comps.size(); ++i) {
            auto* p = n.object->ComponentAt<const IPressFeedback>(i);
            if (!p || !comps[i]->isActiveAndEnabled()) continue;
            // Every active control is noted, held or not, since the plate behind see-through
            // images depends on it.
            controls[n.object] = true;
            float depth = p->pressDepth();
            // The depth is capped at 1 so that the gauge drawn from it can't run past its full
            // width.
            if (depth > 0) held[n.object] = Held{n.rect, std::min(depth, 1.0f), p->showsPressDepth()};
        }
    }
    auto heldAbove = [&](const GameObject* o) -> const Held* {
        // Starts at the object itself and stops at the nearest held one, so nested held controls
        // shrink their content once, not once per level.
        for (const Transform* t = &o->transform(); t && !held.empty(); t = t->parent())
            if (auto it = held.find(&t->gameObject()); it != held.end()) return &it->second;
        return nullptr;
    };
    Frame f{drawList, screenSize.y, screenSize.x};
    Rect full{0, 0, screenSize.x, screenSize.y};
    for (const UiNode& original : nodes) {
        if (original.alpha <= 0) continue;
        UiNode n = original;
        // Set only when this very object is held. The shrink below also reaches its descendants,
        // but the darkening and the gauge do not.
        const auto own = held.find(n.object);
        if (const Held* h = heldAbove(n.object)) {
            Vec2 c = h->rect.center();
            // Offsets from the held control's centre shrink along with the sizes: with the centre
            // at 100, an x of 50 becomes 53 and a width of 40 becomes 37.6. The scale follows, so
            // text and corner rounding shrink too. n is a copy, so the shared tree keeps its
            // layout.
            n.rect = Rect{c.x + (n.rect.x - c.x) * kPressedScale, c.y + (n.rect.y - c.y) * kPressedScale,
                          n.rect.width * kPressedScale, n.rect.height * kPressedScale};
            n.scale *= kPressedScale;
        }
        const bool isControl = controls.count(n.object) > 0;
        const Mask* mask = n.object->GetComponent<Mask>();
        // Skips this object's graphics, gauge and painters; other nodes are still drawn. It must
        // stay ahead of the clip push, or the push would have no matching pop.
        if (mask && mask->enabled() && !mask->showMaskGraphic) continue;
        bool clipped = !(n.clip == full);
        if (clipped) drawList->PushClipRect(f.At(n.clip.x, n.clip.yMax()), f.At(n.clip.xMax(), n.clip.y), true);
        for (std::size_t i = 0; i < n.object->components().size(); ++i) {
            auto* g = n.object->ComponentAt<const Graphic>(i);
            if (!g || !g->isActiveAndEnabled()) continue;
            Color color = g->color;
            // A graphic with a tint already shows its control's state through it, so the general
            // darkening is kept for held controls whose graphics have none.
            if (auto it = tints.find(g); it != tints.end()) color = Multiply(color, it->second);
            else if (own != held.end()) color = Multiply(color, {kPressedDarken, kPressedDarken, kPressedDarken, 1});
            color.a *= n.alpha;
            if (auto* img = n.object->ComponentAt<const Image>(i)) DrawImage(f, n, *img, color, isControl ? n.alpha : 0);
            else if (auto* text = n.object->ComponentAt<const Text>(i)) DrawText(f, n, *text, color);
        }
        if (own != held.end() && own->second.showsDepth) {
            // How hard the control is held: a bright gauge along its bottom edge, full width when fully down.
            Rect r = n.rect;
            // Measured on the shrunk rect: 100 x 50 gives an inset of 4 and a bar 3.5 high, up to
            // 92 wide, so a depth of 0.5 draws 46.
            float inset = std::min(r.width, r.height) * 0.08f;
            float barH = std::max(3.0f, r.height * 0.07f);
            float barW = (r.width - 2 * inset) * own->second.depth;
            drawList->AddRectFilled(f.At(r.x + inset, r.y + inset + barH), f.At(r.x + inset + barW, r.y + inset),
                                    ToColor({1, 1, 1, 0.9f * n.alpha}), barH * 0.5f);
        }
        // Painters run last but before the clip is popped, so an effect lies over the widget's
        // graphics and is cut by the same clip. They get the shrunk rect, which keeps the effect
        // aligned with a held control.
        if (!Painters().empty()) {
            const auto& comps = n.object->components();
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const Behaviour& effect = *comps[i];
                if (!effect.isActiveAndEnabled()) continue;
                const detail::TypeNumber type = n.object->componentType(i);
                for (auto& [painted, paint] : Painters())
                    if (painted == type) paint(effect, UiPaint{drawList, n.rect, screenSize.y, n.alpha});
            }
        }
        if (clipped) drawList->PopClipRect();
    }
}

}  // namespace gw
