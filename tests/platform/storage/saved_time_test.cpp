/*
 * Checks DateTime, a calendar time counted in milliseconds from 1 January of year 1, and
 * SavedTime, which turns such a time into month/day/year text and back. The DateTime tests settle
 * the zero point, the leap-year rules and the arithmetic; the SavedTime tests build on them by
 * comparing parsed text with times made by At. The two types treat bad input differently: civil
 * parts out of range throw, while text that cannot be read becomes DateTime::MinValue().
 */
#include "platform/storage/saved_time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace gw {
namespace {

// Passes no milliseconds. Saved text holds whole seconds only, so times made here can survive a
// round trip through it exactly.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime::FromCivil(y, mo, d, h, mi, s);
}

TEST(DateTimeTest, CountsMillisecondsFromYearOne) {
    EXPECT_EQ(DateTime::FromCivil(1, 1, 1).millis(), 0);
    // One day is 24 * 60 * 60 * 1000 = 86,400,000 milliseconds.
    EXPECT_EQ(DateTime::FromCivil(1, 1, 2).millis(), 86'400'000);
    // 730119 days from 1 January of year 1
    EXPECT_EQ(DateTime::FromCivil(2000, 1, 1).millis(), 63'082'281'600'000);
    // The last millisecond but 1000 of a leap day: the time parts sit close to their upper limits,
    // so a wrong carry would spill into 1 March.
    const DateTime t = DateTime::FromCivil(2024, 2, 29, 23, 59, 58, 999);
    EXPECT_EQ(t.year(), 2024);
    EXPECT_EQ(t.month(), 2);
    EXPECT_EQ(t.day(), 29);
    EXPECT_EQ(t.hour(), 23);
    EXPECT_EQ(t.minute(), 59);
    EXPECT_EQ(t.second(), 58);
    EXPECT_EQ(t.millisecond(), 999);
    EXPECT_EQ(DateTime::MinValue(), At(1, 1, 1));
}

TEST(DateTimeTest, CivilRoundTripsEveryDayOfFourCenturies) {
    DateTime t = At(1600, 1, 1);
    // 400 years have 400 * 365 + 97 leap days = 146,097 days, after which the Gregorian calendar
    // repeats. The range therefore covers each kind of year, and one day too many or too few also
    // breaks the check after the loop.
    for (int i = 0; i < 146097; ++i, t = t.AddHours(24)) {
        ASSERT_EQ(DateTime::FromCivil(t.year(), t.month(), t.day()), t) << i;
    }
    EXPECT_EQ(t, At(2000, 1, 1));
}

TEST(DateTimeTest, OutOfRangePartsAreErrors) {
    EXPECT_THROW(DateTime::FromCivil(0, 1, 1), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(10000, 1, 1), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2024, 13, 1), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2023, 2, 29), std::invalid_argument);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
    // and does.
    EXPECT_THROW(DateTime::FromCivil(1900, 2, 29), std::invalid_argument);
    EXPECT_NO_THROW(DateTime::FromCivil(2000, 2, 29));
    EXPECT_THROW(DateTime::FromCivil(2024, 4, 31), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2024, 1, 1, 24), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2024, 1, 1, 0, 60), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2024, 1, 1, 0, 0, -1), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(2024, 1, 1, 0, 0, 0, 1000), std::invalid_argument);
}

TEST(DateTimeTest, ArithmeticAcrossDaysAndYears) {
    EXPECT_EQ(At(2023, 12, 31, 23, 59, 59).AddSeconds(1), At(2024, 1, 1));
    EXPECT_EQ(At(2024, 3, 1).AddHours(-24), At(2024, 2, 29));
    EXPECT_DOUBLE_EQ(At(2024, 3, 2).SecondsSince(At(2024, 3, 1, 12)), 43200.0);
    // 0.0015 s is 1.5 ms and has to come out as 2; cutting off the fraction would give 1.
    EXPECT_EQ(At(2024, 1, 1).AddSeconds(0.0015).millis() - At(2024, 1, 1).millis(), 2);
    // The earliest time, as an unparsable saved time gives, is a very long time ago.
    EXPECT_GT(At(2024, 1, 1).SecondsSince(DateTime::MinValue()) / 3600.0, 17'000'000.0);
}

TEST(SavedTimeTest, FormatIsTheGeneralForm) {
    EXPECT_EQ(SavedTime::Format(At(2024, 3, 5, 7, 8, 9)), "03/05/2024 07:08:09");
    EXPECT_EQ(SavedTime::Format(At(1999, 12, 31, 23, 59, 59)), "12/31/1999 23:59:59");
    EXPECT_EQ(SavedTime::Format(DateTime::MinValue()), "01/01/0001 00:00:00");
    // The 999 milliseconds are dropped, not rounded up to 13:00:01.
    EXPECT_EQ(SavedTime::Format(DateTime::FromCivil(2024, 6, 1, 13, 0, 0, 999)), "06/01/2024 13:00:00");
}

TEST(SavedTimeTest, RoundTrip) {
    // Includes both ends of the supported years, 1 and 9999, and a leap day.
    for (DateTime t : {At(2024, 3, 5, 7, 8, 9), At(2024, 2, 29, 0, 0, 0), At(1, 1, 1),
                       At(9999, 12, 31, 23, 59, 59), At(2031, 10, 10, 12, 0, 0)}) {
        EXPECT_EQ(SavedTime::Parse(SavedTime::Format(t)), t) << SavedTime::Format(t);
    }
}

TEST(SavedTimeTest, ParsesLenientForms) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    // In the 12-hour forms 7 PM becomes 19, 12 AM becomes 0 and 12:30 pm stays 12:30; the marker
    // may be in lower case and may follow without a space. Two-digit years land in different
    // centuries: 24 is read as 2024 and 99 as 1999.
    const Case cases[] = {
        {"3/5/2024 7:8:9", At(2024, 3, 5, 7, 8, 9)},
        {"03/05/2024 07:08:09", At(2024, 3, 5, 7, 8, 9)},
        {"  03/05/2024   07:08:09\t", At(2024, 3, 5, 7, 8, 9)},
        {"3/5/2024", At(2024, 3, 5)},
        {" 3/5/2024 ", At(2024, 3, 5)},
        {"3/5/2024 7:08", At(2024, 3, 5, 7, 8)},
        {"3/5/2024 7:08:09 PM", At(2024, 3, 5, 19, 8, 9)},
        {"3/5/2024 7:08:09 AM", At(2024, 3, 5, 7, 8, 9)},
        {"3/5/2024 7:08:09PM", At(2024, 3, 5, 19, 8, 9)},
        {"3/5/2024 12:00:00 AM", At(2024, 3, 5, 0, 0, 0)},
        {"3/5/2024 12:30 pm", At(2024, 3, 5, 12, 30, 0)},
        {"3/5/24 7:08:09", At(2024, 3, 5, 7, 8, 9)},
        {"3/5/99", At(1999, 3, 5)},
        {"2/29/2024 23:59:59", At(2024, 2, 29, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedTime::Parse(c.text), c.expected) << c.text;
    }
}

TEST(SavedTimeTest, UnparsableTextIsTheEarliestTime) {
    // Near misses of the accepted forms: a year of three or five digits, an hour without minutes,
    // 13 together with PM, a fraction of a second, a sign, or anything left over after a complete
    // time. None may be read in part.
    for (const char* text : {"",
                             "   ",
                             "garbage",
                             "2024-03-05 07:08:09",
                             "05.03.2024 07:08:09",
                             "13/05/2024",
                             "2/30/2023",
                             "2/29/2023",
                             "3/5/2024 24:00:00",
                             "3/5/2024 7:60",
                             "3/5/2024 13:00 PM",
                             "3/5/2024 7:08:09 XM",
                             "3/5/2024 7",
                             "3/5/20245",
                             "3/5/202",
                             "3/5/2024x",
                             "3/5/2024 7:08:09 PM extra",
                             "3/5/2024 7:08:09.5",
                             "03/05/0000",
                             "+3/5/2024",
                             "3/5/2024 -1:00"}) {
        EXPECT_EQ(SavedTime::Parse(text), DateTime::MinValue()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace gw
