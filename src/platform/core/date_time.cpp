/*
 * Converts between calendar parts and the single millisecond count a DateTime holds. FromCivil
 * checks the parts, turns the date into a day number and adds the time of day; the getters go the
 * other way, splitting the count again on each call. The calendar helpers number days from 1970,
 * so kEpochDays is subtracted on the way in and added on the way out.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/clock.h"

namespace gw {
namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

// Howard Hinnant's days_from_civil / civil_from_days (proleptic Gregorian, days since 1970-01-01).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
    // 306.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

constexpr Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// DateTime counts from 1 January of year 1.
constexpr int64_t kEpochDays = DaysFromCivil(1, 1, 1);
static_assert(CivilFromDays(kEpochDays).year == 1 && CivilFromDays(kEpochDays).day == 1);
static_assert(DaysFromCivil(1970, 1, 1) == 0);

constexpr bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Floor division, so times before year 1 (reachable through AddSeconds) still split into day and time.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division rounds toward zero, so a negative inexact quotient is lowered by one: -1 ms
    // over a day gives -1, not 0, and hour() then reads 23.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

void Require(bool ok, const char* part, int value) {
    if (!ok) {
        throw std::invalid_argument("DateTime: " + std::string(part) +
                                    " out of range: " + std::to_string(value));
    }
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    Require(year >= 1 && year <= 9999, "year", year);
    Require(month >= 1 && month <= 12, "month", month);
    // Has to follow the month check, because DaysInMonth uses the month as a table index.
    Require(day >= 1 && day <= DaysInMonth(year, month), "day", day);
    Require(hour >= 0 && hour <= 23, "hour", hour);
    Require(minute >= 0 && minute <= 59, "minute", minute);
    Require(second >= 0 && second <= 59, "second", second);
    Require(millisecond >= 0 && millisecond <= 999, "millisecond", millisecond);
    const int64_t days = DaysFromCivil(year, month, day) - kEpochDays;
    return DateTime(days * kMsPerDay + hour * kMsPerHour + minute * kMsPerMinute + second * kMsPerSecond +
                    millisecond);
}

int DateTime::year() const {
    return static_cast<int>(CivilFromDays(FloorDiv(ms_, kMsPerDay) + kEpochDays).year);
}
int DateTime::month() const {
    return CivilFromDays(FloorDiv(ms_, kMsPerDay) + kEpochDays).month;
}
int DateTime::day() const {
    return CivilFromDays(FloorDiv(ms_, kMsPerDay) + kEpochDays).day;
}

int DateTime::hour() const {
    return static_cast<int>((ms_ - FloorDiv(ms_, kMsPerDay) * kMsPerDay) / kMsPerHour);
}
int DateTime::minute() const {
    return static_cast<int>((ms_ - FloorDiv(ms_, kMsPerHour) * kMsPerHour) / kMsPerMinute);
}
int DateTime::second() const {
    return static_cast<int>((ms_ - FloorDiv(ms_, kMsPerMinute) * kMsPerMinute) / kMsPerSecond);
}
int DateTime::millisecond() const {
    return static_cast<int>(ms_ - FloorDiv(ms_, kMsPerSecond) * kMsPerSecond);
}

DateTime DateTime::AddSeconds(double s) const {
    // Rounds to the nearest millisecond: 1.0006 s adds 1001.
    const double delta = std::round(s * 1000.0);
    // Beyond ±2^62 ms (about 146 million years) the sum could overflow; that is never a real date.
    constexpr double kLimit = 4.6e18;
    // Tested before the cast, because converting NaN or a value beyond int64_t is undefined. NaN
    // needs its own test: it would pass the limit comparison.
    if (!std::isfinite(delta) || std::fabs(delta) > kLimit) {
        throw std::out_of_range("DateTime::AddSeconds: " + std::to_string(s) + " s is out of range");
    }
    int64_t out = 0;
    // The limit bounds only delta, so a large ms_ can still overflow the sum.
    if (__builtin_add_overflow(ms_, static_cast<int64_t>(delta), &out)) {
        throw std::out_of_range("DateTime::AddSeconds: result out of range");
    }
    return DateTime(out);
}

}  // namespace gw
