/*
 * Gives the local date and time, either from the system clock or from a set moment that runs on
 * with the engine's unscaled time. Set stores that moment with the engine time it was set at, and
 * Now uses the pair until UseSystem.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

#include "platform/core/engine.h"

namespace gw {

namespace {
struct ClockState {
    bool fixed = false;
    DateTime base;
    double baseUnscaled = 0;
};
ClockState& State() {
    static ClockState s;
    return s;
}
double EngineSeconds() {
    Engine* e = Engine::TryGet();
    return e ? e->unscaledTime() : 0.0;
}
}  // namespace

DateTime Clock::SystemNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm stops at seconds, so the milliseconds come from the same reading.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec, static_cast<int>(ms));
}

DateTime Clock::Now() {
    ClockState& s = State();
    if (!s.fixed) return SystemNow();
    // Set to 12:00:00 at engine second 40, it reads 12:01:00 at second 100.
    return s.base.AddSeconds(EngineSeconds() - s.baseUnscaled);
}

void Clock::Set(DateTime now) {
    ClockState& s = State();
    s.fixed = true;
    s.base = now;
    s.baseUnscaled = EngineSeconds();
}

void Clock::UseSystem() { State().fixed = false; }

}  // namespace gw
