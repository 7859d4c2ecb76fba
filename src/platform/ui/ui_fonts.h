#pragma once
// The UI font, DejaVu Sans regular and bold, baked into the ImGui atlas at a few pixel sizes. A text is
// drawn with the baked size nearest its own (the smallest at least as large, so glyphs are scaled down
// rather than up) and passed its real size, which ImGui scales to.
//
// Header-only on purpose: the UI drawer picks fonts from the live ImGui atlas that the renderer bakes.
#include <imgui.h>

#include <array>
#include <cstring>

namespace gw {

struct UiFonts {
    static constexpr std::array<float, 5> kSizes{18, 28, 40, 64, 96};
    // The characters baked, as ImGui's pairs of first and last (zero-ended): Latin-1, Latin Extended-A,
    // general punctuation and the euro sign. The browser build ships its fonts cut down to these (web/).
    static constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};

    // Index into kSizes for a text of px pixels.
    static constexpr int NearestSizeIndex(float px) {
        for (int i = 0; i < static_cast<int>(kSizes.size()); ++i)
            if (kSizes[static_cast<std::size_t>(i)] >= px) return i;
        return static_cast<int>(kSizes.size()) - 1;
    }

    // The atlas font for a text of px pixels; ImGui's default font when the atlas has no UI fonts (the
    // font file was missing), null without an ImGui context.
    static ImFont* For(float px, bool bold = false) {
        if (!ImGui::GetCurrentContext()) return nullptr;
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        const float want = kSizes[static_cast<std::size_t>(NearestSizeIndex(px))];
        for (ImFont* f : atlas->Fonts) {
            if (!f->ConfigData) continue;
            const bool isBold = std::strstr(f->ConfigData->Name, "Bold") != nullptr;
            if (isBold == bold && f->FontSize == want && std::strstr(f->ConfigData->Name, "DejaVu")) return f;
        }
        return atlas->Fonts.Size > 0 ? atlas->Fonts.front() : nullptr;
    }
};

}  // namespace gw
