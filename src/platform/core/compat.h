#pragma once
// What the toolchains we build with differ in, in one place. The desktop compilers have all of C++20's
// library; the browser build's standard library (an older libc++) lacks <coroutine>, std::bit_cast and
// floating-point from_chars/to_chars. Code uses the names here (compat::coro, compat::BitCast,
// compat::from_chars, compat::to_chars) and gets the standard ones wherever they exist.
//
// GW_PLATFORM_WEB is for src/platform/ only: the game never asks where it runs.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(__EMSCRIPTEN__)
#define GW_PLATFORM_WEB 1
#endif

#if __has_include(<coroutine>)
#include <coroutine>
namespace gw::compat {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace gw::compat {
namespace coro = std::experimental;
}
#endif

namespace gw::compat {

// Whether the platform gives the game threads of its own (the browser page has one); whether the game can
// start other programs (fork, posix_spawn; a page cannot); whether frames are paced by the host (the page's
// animation frames) rather than by the game; whether OpenGL ES is the only GL (WebGL 2).
#if defined(GW_PLATFORM_WEB)
inline constexpr bool kThreads = false;
inline constexpr bool kProcesses = false;
inline constexpr bool kHostPacesFrames = true;
inline constexpr bool kGlesOnly = true;
#else
inline constexpr bool kThreads = true;
inline constexpr bool kProcesses = true;
inline constexpr bool kHostPacesFrames = false;
inline constexpr bool kGlesOnly = false;
#endif

template <class To, class From>
To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

using std::from_chars;
using std::to_chars;

#if !defined(__cpp_lib_to_chars)
namespace detail {
template <class T>
T StrTo(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text, end);
    else if constexpr (std::is_same_v<T, double>) return std::strtod(text, end);
    else return std::strtold(text, end);
}
}  // namespace detail

// Floating-point text as std::from_chars reads it (chars_format::general, "C" locale): no leading blanks,
// no plus sign, no hexadecimal; "inf" and "nan" spellings are taken; a value out of range leaves the
// target untouched and says result_out_of_range.
template <class T>
std::enable_if_t<std::is_floating_point_v<T>, std::from_chars_result> from_chars(
    const char* first, const char* last, T& value, std::chars_format = std::chars_format::general) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
        *p == '\v')
        return {first, std::errc::invalid_argument};
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // "0x1" reads as the zero before the x, as the standard function does.
        value = static_cast<T>(first[0] == '-' ? -0.0 : 0.0);
        return {p + 1, std::errc{}};
    }
    std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    // Read at the target's own precision, rounding as the standard function does: 3.4028235e+38, the
    // largest float as written, lies a little above it and reads as it.
    const T v = detail::StrTo<T>(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc{}};
}

// The shortest text that reads back to the same value, as std::to_chars writes it: the fewest significant
// digits that round-trip, written plain ("20", "0.001") unless scientific ("1e+20") is shorter.
template <class T>
std::enable_if_t<std::is_floating_point_v<T>, std::to_chars_result> to_chars(char* first, char* last, T value) {
    std::string out;
    if (std::signbit(value)) out += '-';
    if (std::isnan(value) || std::isinf(value)) {
        out += std::isnan(value) ? "nan" : "inf";
    } else {
        char buf[64];
        for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, static_cast<long double>(std::fabs(value)));
            if (detail::StrTo<T>(buf, nullptr) == std::fabs(value)) break;
        }
        // buf is d[.ddd]e±XX: its digits without trailing zeros, and the power of ten of the first.
        std::string digits;
        const char* p = buf;
        for (; *p != 'e'; ++p)
            if (*p != '.') digits += *p;
        const int exponent = std::atoi(p + 1);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int n = static_cast<int>(digits.size());
        std::string plain;
        if (exponent >= n - 1) {
            plain = digits + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
        } else if (exponent >= 0) {
            plain = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<std::size_t>(exponent + 1));
        } else {
            plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        std::string scientific = digits.substr(0, 1);
        if (n > 1) scientific += "." + digits.substr(1);
        char power[16];
        std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += power;
        out += plain.size() <= scientific.size() ? plain : scientific;
    }
    if (static_cast<std::ptrdiff_t>(out.size()) > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc{}};
}
#endif

}  // namespace gw::compat
