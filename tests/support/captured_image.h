#pragma once
// Reading back what a windowed test captured. Header-only: the support library links only the core, and the
// tests that include this link the renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace gw::test
