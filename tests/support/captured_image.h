#pragma once
// Reading back what a windowed test captured. Header-only: the support library links only the core, and the
// tests that include this link the renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/textures.h"

namespace gw::test {

inline DecodedImage ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    auto image = DecodeImage(bytes, why);
    EXPECT_TRUE(image) << file << ": " << why;
    return image ? *image : DecodedImage{};
}

struct Pixel {
    int r, g, b;
};

inline Pixel At(const DecodedImage& img, int x, int y) {  // y from the top
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return {img.rgba.at(i), img.rgba.at(i + 1), img.rgba.at(i + 2)};
}

// Screen points a forked child hands back to its test: one "name x y" line each, y from the top of a
// screen this many pixels high.
using ScreenPoints = std::map<std::string, std::pair<int, int>>;

inline void WriteScreenPoint(std::ostream& out, const char* name, Camera& cam, Vec3 at, int screenHeight) {
    Vec3 s = cam.WorldToScreenPoint(at);
    out << name << ' ' << static_cast<int>(s.x) << ' ' << screenHeight - 1 - static_cast<int>(s.y) << '\n';
}

inline ScreenPoints ReadScreenPoints(const std::filesystem::path& file) {
    ScreenPoints at;
    std::ifstream in(file);
    std::string name;
    int x = 0, y = 0;
    while (in >> name >> x >> y) at[name] = {x, y};
    return at;
}

}  // namespace gw::test
