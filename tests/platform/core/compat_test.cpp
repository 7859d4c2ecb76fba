/*
 * Checks number-to-text and text-to-number conversion for float and double from both ends. Fixed
 * tables pin the exact text written and, for reading, the error code, the characters consumed and
 * the value left behind. A seeded random sweep then sends values through writing and reading in
 * turn, so a mismatch between the two directions shows even where no table row covers it. The
 * writing checks share one helper, which turns a value into a string and expects success.
 */
#include "platform/core/compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace gw {
namespace {

// Where the standard library has them, these are the standard functions and the tables say what the code
// relies on; the browser build's library lacks them, and there the tables hold the stand-ins to the same.

template <class T>
std::string Text(T value) {
    char buf[64];
    const auto r = compat::to_chars(buf, buf + sizeof buf, value);
    EXPECT_EQ(r.ec, std::errc{});
    // The written text has no terminating zero, so its length comes from the returned end pointer.
    return std::string(buf, r.ptr);
}

TEST(CompatChars, ShortestTextPlainUnlessScientificIsShorter) {
    const struct {
        float value;
        const char* text;
    } floats[] = {{0.0f, "0"},         {-0.0f, "-0"},           {1.5f, "1.5"},
                  {-20.0f, "-20"},     {100.0f, "100"},         {1e20f, "1e+20"},
                  {1e-5f, "1e-05"},    {0.1f, "0.1"},           {std::numeric_limits<float>::max(), "3.4028235e+38"},
                  {123456.7f, "123456.7"}, {12345678.0f, "12345678"}};
    for (const auto& c : floats) EXPECT_EQ(Text(c.value), c.text) << c.text;
    // On equal length the plain form wins: 0.001 takes five characters either way, as does 1e-03,
    // and stays plain, while 1e-7 is shorter as 1e-07.
    const struct {
        double value;
        const char* text;
    } doubles[] = {{0.1, "0.1"},
                   {1e21, "1e+21"},
                   {1e15, "1e+15"},
                   {123456789012345680.0, "123456789012345680"},
                   {std::numeric_limits<double>::denorm_min(), "5e-324"},
                   {0.001, "0.001"},
                   {1e-7, "1e-07"},
                   {std::numeric_limits<double>::infinity(), "inf"},
                   {-std::numeric_limits<double>::infinity(), "-inf"},
                   {std::nan(""), "nan"}};
    for (const auto& c : doubles) EXPECT_EQ(Text(c.value), c.text) << c.text;
    // The text 123456.7 needs eight characters, so four must give an error rather than a cut-off
    // number.
    char small[4];
    EXPECT_EQ(compat::to_chars(small, small + sizeof small, 123456.7f).ec, std::errc::value_too_large);
}

TEST(CompatChars, EveryFloatTextReadsBackToTheSameBits) {
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        const auto bits = static_cast<std::uint32_t>(random());
        const float f = compat::BitCast<float>(bits);
        // NaN and infinity are skipped: the text of a NaN does not carry its payload bits, so the
        // bit comparison below could not hold.
        if (!std::isfinite(f)) continue;
        const std::string text = Text(f);
        float back = 0;
        const auto r = compat::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc{}) << text;
        ASSERT_EQ(compat::BitCast<std::uint32_t>(back), bits) << text;
        // The float's bits become the high word, which holds the double's sign and exponent; a
        // second draw fills the low word.
        const double d = compat::BitCast<double>((std::uint64_t{bits} << 32) | random());
        if (!std::isfinite(d)) continue;
        const std::string dtext = Text(d);
        double dback = 0;
        ASSERT_EQ(compat::from_chars(dtext.data(), dtext.data() + dtext.size(), dback).ec, std::errc{}) << dtext;
        ASSERT_EQ(dback, d) << dtext;
    }
}

TEST(CompatChars, ReadingTakesWhatTheStandardTakesAndRefusesTheRest) {
    const struct {
        const char* text;
        std::errc ec;
        // Counted from the start of the text: an out-of-range number is still consumed whole, an
        // invalid one not at all, and in "1e" the exponent without digits is left unread.
        int used;
        float value;  // what the target holds afterwards (it starts at -7)
    } cases[] = {
        {"3.4028235e+38", std::errc{}, 13, std::numeric_limits<float>::max()},
        {"3.5e38", std::errc::result_out_of_range, 6, -7},
        {"1e-50", std::errc::result_out_of_range, 5, -7},
        {"1e-40", std::errc{}, 5, 1e-40f},
        {"+1", std::errc::invalid_argument, 0, -7},
        {" 1", std::errc::invalid_argument, 0, -7},
        {".", std::errc::invalid_argument, 0, -7},
        {"0x1", std::errc{}, 1, 0},
        {"1.5abc", std::errc{}, 3, 1.5f},
        {"1e", std::errc{}, 1, 1},
        {"-0", std::errc{}, 2, -0.0f},
        {"inf", std::errc{}, 3, std::numeric_limits<float>::infinity()},
        {"-infinity", std::errc{}, 9, -std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        float value = -7;
        const auto r = compat::from_chars(c.text, c.text + std::strlen(c.text), value);
        EXPECT_EQ(r.ec, c.ec) << c.text;
        EXPECT_EQ(r.ptr - c.text, c.used) << c.text;
        // Compared as bits because -0 and 0 are equal as floats, so a lost sign would go
        // unnoticed.
        EXPECT_EQ(compat::BitCast<std::uint32_t>(value), compat::BitCast<std::uint32_t>(c.value)) << c.text;
    }
    double d = -7;
    const char* huge = "1e400";
    EXPECT_EQ(compat::from_chars(huge, huge + 5, d).ec, std::errc::result_out_of_range);
    EXPECT_EQ(d, -7);
}

}  // namespace
}  // namespace gw
