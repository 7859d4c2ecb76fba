// The start options that set how a run looks (graphics quality, the hour the sky starts at) and how long
// it lasts.
#include "app/runner_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace gw {
namespace {

TEST(RunnerOptions, QualityTimeOfDayAndLengthAreReadAndChecked) {
    RunnerOptions none = RunnerOptions::Parse({"--headless"});
    // These two are tested for being set at all, which keeps "not given" distinct from an explicit
    // low quality or hour 0.
    EXPECT_FALSE(none.highQuality);
    EXPECT_FALSE(none.timeOfDay);
    EXPECT_FALSE(none.gles);
    EXPECT_TRUE(RunnerOptions::Parse({"--gles"}).gles);
    EXPECT_FALSE(none.unpaced);
    EXPECT_TRUE(RunnerOptions::Parse({"--unpaced"}).unpaced);

    RunnerOptions o = RunnerOptions::Parse({"--quality", "low", "--time-of-day", "21.5"});
    // Stops the test if no value is present, since the next line dereferences it. The option is
    // set and its value is false, which means low.
    ASSERT_TRUE(o.highQuality);
    EXPECT_FALSE(*o.highQuality);
    ASSERT_TRUE(o.timeOfDay);
    EXPECT_FLOAT_EQ(*o.timeOfDay, 21.5f);
    EXPECT_TRUE(*RunnerOptions::Parse({"--quality", "high"}).highQuality);
    // Both ends of the day are accepted.
    EXPECT_FLOAT_EQ(*RunnerOptions::Parse({"--time-of-day", "0"}).timeOfDay, 0);
    // 24 is valid and 24.01 is not, so the upper bound is inclusive.
    EXPECT_FLOAT_EQ(*RunnerOptions::Parse({"--time-of-day", "24"}).timeOfDay, 24);

    struct Bad {
        std::vector<std::string> args;
        const char* message;  // part of the error
    };
    // Quality words must match exactly, so "High" is refused. For the hour, nan and inf must give
    // the finite-number message and not the range one, which fixes the order of the checks:
    // number, finite, then range.
    const Bad bad[] = {
        {{"--quality"}, "--quality needs a value"},
        {{"--quality", "medium"}, "--quality expects low or high, got \"medium\""},
        {{"--quality", "High"}, "--quality expects low or high"},
        {{"--quality", ""}, "--quality expects low or high"},
        {{"--time-of-day"}, "--time-of-day needs a value"},
        {{"--time-of-day", "-1"}, "an hour from 0 to 24"},
        {{"--time-of-day", "24.01"}, "an hour from 0 to 24"},
        {{"--time-of-day", "nan"}, "--time-of-day expects a finite number"},
        {{"--time-of-day", "inf"}, "--time-of-day expects a finite number"},
        {{"--time-of-day", "9pm"}, "--time-of-day expects a number, got \"9pm\""},
        {{"--time-of-day", ""}, "--time-of-day expects a number"},
        // A run of NaN or endless seconds would never stop.
        {{"--seconds", "nan"}, "--seconds expects a finite number, got \"nan\""},
        {{"--seconds", "inf"}, "--seconds expects a finite number"},
        {{"--seconds", "-nan"}, "--seconds expects a finite number"},
        {{"--screenshot-at", "nan:a.png"}, "--screenshot-at expects a finite number"},
        {{"--screenshot-at", "infinity:a.png"}, "--screenshot-at expects a finite number"},
    };
    for (const Bad& b : bad) {
        // Names the failing case by its last argument, so each row needs at least one.
        SCOPED_TRACE(b.args.back());
        try {
            RunnerOptions::Parse(b.args);
            // Reached only when Parse returns normally; an exception of another type passes the
            // handler below and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Looks for a fragment, so the wording around it may change without breaking the row.
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
    // The help text has to list the options together with the form of their values.
    const std::string usage = RunnerOptions::Usage();
    EXPECT_NE(usage.find("--quality low|high"), std::string::npos);
    EXPECT_NE(usage.find("--time-of-day H"), std::string::npos);
}

}  // namespace
}  // namespace gw
