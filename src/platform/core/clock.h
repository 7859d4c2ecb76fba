#pragma once
// Local wall-clock dates for the game's date rules. The clock starts at the machine's local time (or at the
// runner's --now) and then advances with the engine's unscaled time, so tests and bots can set it freely.
#include <cstdint>
#include <string>

namespace gw {

// A local date and time, counted in milliseconds since 1 January of year 1, 00:00:00 (proleptic Gregorian).
class DateTime {
public:
    constexpr DateTime() = default;
    static constexpr DateTime FromMillis(int64_t ms) { return DateTime(ms); }
    // Out-of-range parts are an error (std::invalid_argument).
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    static constexpr DateTime MinValue() { return DateTime(0); }

    int64_t millis() const { return ms_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;

    DateTime AddSeconds(double s) const;
    DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
    // Seconds from other to this (positive when this is later).
    double SecondsSince(DateTime other) const { return static_cast<double>(ms_ - other.ms_) / 1000.0; }

    auto operator<=>(const DateTime&) const = default;

private:
    explicit constexpr DateTime(int64_t ms) : ms_(ms) {}
    int64_t ms_ = 0;
};

class Clock {
public:
    // The local time now: the launch time plus unscaled engine time since the clock was last set.
    static DateTime Now();
    // Sets the local time now (the runner's --now, tests).
    static void Set(DateTime now);
    // Back to the machine's local clock.
    static void UseSystem();
    // The machine's local time.
    static DateTime SystemNow();
};

}  // namespace gw
