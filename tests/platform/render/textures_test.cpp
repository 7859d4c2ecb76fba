/*
 * Writes small PNGs to a temporary assets folder, decodes them with DecodeImage and looks sprites
 * up by name through Textures, which finds files in the sprites folder and images registered from
 * memory. The sprite table and the current RunConfig are process-wide, so the fixture clears both
 * around each test. There is no renderer, so the checks rest on sizes, pixel bytes and the reasons
 * given for refusals.
 */
#include "platform/render/textures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/render/screen_capture.h"

namespace gw {
namespace {

// A PNG made by our own writer, read back from disk.
std::vector<std::uint8_t> MakePng(const std::filesystem::path& file, int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    // Byte i holds i * 7 modulo 256, so a test can work out the value it expects: byte 5 is 35.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
    std::string why;
    // EXPECT is needed here, because a fatal ASSERT returns without a value and does not compile
    // in a function that returns one.
    EXPECT_TRUE(WritePng(file, w, h, rgba, why)) << why;
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("gw_textures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "sprites");
        RunConfig config;
        config.assets = dir;
        RunConfig::SetCurrent(config);
        Textures::Clear();
    }
    void TearDown() override {
        Textures::Clear();
        RunConfig::SetCurrent({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    // As a member it captures from before SetUp until after TearDown.
    LogCapture log;
};

TEST_F(TexturesTest, DecodesWhatTheWriterWrote) {
    auto bytes = MakePng(dir / "a.png", 3, 2);
    std::string why;
    auto image = DecodeImage(bytes, why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    ASSERT_EQ(image->rgba.size(), 24u);
    EXPECT_EQ(image->rgba.at(5), static_cast<std::uint8_t>(35));
}

TEST_F(TexturesTest, RefusesBadAndOversizedImages) {
    std::string why;
    EXPECT_FALSE(DecodeImage({}, why));
    std::vector<std::uint8_t> junk(100, 0x42);
    EXPECT_FALSE(DecodeImage(junk, why));
    EXPECT_NE(why.find("not a readable image"), std::string::npos);

    std::vector<std::uint8_t> big(kMaxImageFileBytes + 1, 0);
    // The zero bytes are no image either, so the "over the limit" reason shows that the length is
    // checked before the content.
    EXPECT_FALSE(DecodeImage(big, why));
    EXPECT_NE(why.find("over the limit"), std::string::npos);

    // Refused from the header alone: a 4097-pixel-wide image is never decoded.
    auto wide = MakePng(dir / "wide.png", kMaxImageSide + 1, 1);
    EXPECT_FALSE(DecodeImage(wide, why));
    EXPECT_NE(why.find("4097x1"), std::string::npos);
    // The limit itself is allowed: a side of 4096 decodes, 4097 does not.
    auto edge = MakePng(dir / "edge.png", kMaxImageSide, 1);
    EXPECT_TRUE(DecodeImage(edge, why)) << why;
}

TEST_F(TexturesTest, SpriteNamesStayInsideTheSpritesFolder) {
    for (const char* ok : {"ButtonIcon", "Icons/Coin", "coin_2-big", "A B"}) EXPECT_TRUE(IsSafeSpriteName(ok)) << ok;
    // "Icons/../../x" starts with a harmless folder and climbs out later, so looking at the start
    // of a name is not enough.
    for (const char* bad : {"", "/etc/passwd", "../secret", "Icons/../../x", "a\\b", "C:x", "./a", "a\nb"})
        EXPECT_FALSE(IsSafeSpriteName(bad)) << bad;
}

TEST_F(TexturesTest, FindsSpriteFilesOnceAndReportsMissingOnesOnce) {
    MakePng(dir / "sprites" / "Coin.png", 8, 4);
    auto coin = Textures::Find("Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->width, 8);
    EXPECT_EQ(coin->height, 4);
    EXPECT_EQ(coin->texture, nullptr);  // no renderer: sizes only

    EXPECT_FALSE(Textures::Find("Nothing"));
    EXPECT_FALSE(Textures::Find("Nothing"));
    EXPECT_EQ(log.Count("Sprite \"Nothing\" not found: " + (dir / "sprites" / "Nothing.png").string()), 1);
    EXPECT_FALSE(Textures::Find("../Coin"));
    // The log tells a refused name apart from a file that is missing.
    EXPECT_TRUE(log.ContainsPart("Sprite \"../Coin\" refused"));
}

TEST_F(TexturesTest, RegisteredImagesReplaceAndRefuseCleanly) {
    auto png = MakePng(dir / "x.png", 5, 6);
    // x.png lies outside the sprites folder and has another name, so "Icon" can be found only
    // through this registration. For the same reason it is gone after Forget.
    EXPECT_TRUE(Textures::Register("Icon", png));
    ASSERT_TRUE(Textures::Find("Icon"));
    EXPECT_EQ(Textures::Find("Icon")->height, 6);

    std::vector<std::uint8_t> junk{1, 2, 3};
    EXPECT_FALSE(Textures::Register("Icon2", junk));
    EXPECT_TRUE(log.ContainsPart("Image \"Icon2\" refused: not a readable image"));
    // A refused image leaves no entry under its name.
    EXPECT_FALSE(Textures::Find("Icon2"));
    Textures::Forget("Icon");
    EXPECT_FALSE(Textures::Find("Icon"));
}

}  // namespace
}  // namespace gw
