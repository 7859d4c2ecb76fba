#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/gl_renderer.h"

namespace gw {
namespace {

// Two 4x4 layers whose texels differ in every channel: each half-size texel is the rounded mean of its own
// 2x2 block in its own layer, and the alpha channel is averaged like the others.
TEST(TextureMips, EachLevelIsTheRoundedMeanOfTwoByTwoTexelsOfItsOwnLayer) {
    const std::size_t size = 4, layers = 2;
    std::vector<std::uint8_t> pixels(size * size * 4 * layers);
    for (std::size_t l = 0; l < layers; ++l)
        for (std::size_t y = 0; y < size; ++y)
            for (std::size_t x = 0; x < size; ++x)
                for (std::size_t c = 0; c < 4; ++c)
                    pixels[((l * size + y) * size + x) * 4 + c] =
                        static_cast<std::uint8_t>(l * 200 + y * 13 + x * 3 + c);
    const std::vector<std::uint8_t> half = HalveLayers(pixels, size, layers);
    ASSERT_EQ(half.size(), 2u * 2u * 4u * layers);
    for (std::size_t l = 0; l < layers; ++l)
        for (std::size_t y = 0; y < 2; ++y)
            for (std::size_t x = 0; x < 2; ++x)
                for (std::size_t c = 0; c < 4; ++c) {
                    unsigned sum = 0;
                    for (std::size_t dy = 0; dy < 2; ++dy)
                        for (std::size_t dx = 0; dx < 2; ++dx)
                            sum += pixels[((l * size + 2 * y + dy) * size + 2 * x + dx) * 4 + c];
                    EXPECT_EQ(half[((l * 2 + y) * 2 + x) * 4 + c], (sum + 2) / 4)
                        << "layer " << l << " texel " << x << "," << y << " channel " << c;
                }
    // A half way between rounds up; the chain ends at one texel per layer.
    const std::vector<std::uint8_t> edge = {0, 0, 0, 255, 1, 1, 1, 255, 1, 1, 1, 255, 0, 0, 0, 254};
    EXPECT_EQ(HalveLayers(edge, 2, 1), (std::vector<std::uint8_t>{1, 1, 1, 255}));
}

}  // namespace
}  // namespace gw
