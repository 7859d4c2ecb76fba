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

// Whether the platform gives the game threads of its own (the browser page has one); whether frames are
// paced by the host (the page's animation frames) rather than by the game; whether OpenGL ES is the only GL
// (WebGL 2).
#if defined(GW_PLATFORM_WEB)
inline constexpr bool kThreads = false;
inline constexpr bool kHostPacesFrames = true;
inline constexpr bool kGlesOnly = true;
#else
inline constexpr bool kThreads = true;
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
    long double v = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return {stop, std::errc::result_out_of_range};
    if (std::isfinite(v) && std::fabs(v) > static_cast<long double>(std::numeric_limits<T>::max()))
        return {stop, std::errc::result_out_of_range};
    value = static_cast<T>(v);
    return {stop, std::errc{}};
}

// The shortest decimal text that reads back to the same value.
template <class T>
std::enable_if_t<std::is_floating_point_v<T>, std::to_chars_result> to_chars(char* first, char* last, T value) {
    char buf[64];
    int n = 0;
    for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buf, nullptr)) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<std::size_t>(n));
    return {first + n, std::errc{}};
}
#endif

}  // namespace gw::compat
