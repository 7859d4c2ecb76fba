#pragma once
// Images for the UI: sprites by name from assets/sprites/<name>.png, and images handed over in memory
// (downloads). Decoding refuses files over 4 MiB and images over 4096×4096, so a bad or hostile file
// costs an error line, not the game. Textures reach the GPU when a renderer is up; without one only the
// sizes are known.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/ui_sprites.h"

namespace gw {

constexpr int kMaxImageSide = 4096;
constexpr std::size_t kMaxImageFileBytes = std::size_t{4} * 1024 * 1024;

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
};

// Decodes a PNG (or another common image format) into RGBA; on refusal returns none and says why.
std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error);

// Whether a sprite name may become a file path below the sprites folder: no absolute paths, no "..",
// no backslashes or control characters.
bool IsSafeSpriteName(const std::string& name);

class Textures {
public:
    // The sprite of that name: registered images first, else assets/sprites/<name>.png (loaded once; a
    // missing or refused file is logged once and reads as none afterwards).
    static std::optional<SpriteInfo> Find(const std::string& name);
    // Makes an in-memory image available under name (replacing an earlier one); false, with the reason
    // logged, when it cannot be decoded or is refused.
    static bool Register(const std::string& name, std::span<const std::uint8_t> bytes);
    // The same for pixels decoded already (a downloaded image), so nothing is decoded twice: RGBA rows from
    // the top; false when the size does not match the pixels.
    static bool RegisterPixels(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
    // How many images the cache has decoded so far (tests).
    static std::uint64_t decodeCount();
    static void Forget(const std::string& name);

    // The renderer tells the cache when textures may be created and when the GL context goes away.
    static void AttachGl();
    static void ReleaseGl();
    // Drops everything (tests).
    static void Clear();
};

}  // namespace gw
