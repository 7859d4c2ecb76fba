#pragma once
// Saved points in time ("LastSavedTime", "LastLaunchTime", "DayBasedRatingTimeStart") are local wall-clock
// times kept as text in the locale-neutral general form "MM/dd/yyyy HH:mm:ss". We always write and read that
// one fixed form, whatever the machine's locale, so writer and reader agree.
#include <string>
#include <string_view>

#include "platform/core/clock.h"

namespace gw::SavedTime {

// "MM/dd/yyyy HH:mm:ss": two-digit month and day, four-digit year, 24-hour time.
std::string Format(DateTime time);

// Reads the general form leniently: one- or two-digit month, day, hour, minute and second; a two-digit year
// (00–49 is 20xx, 50–99 is 19xx); blanks around the text and between date and time; a date alone (midnight);
// seconds optional; an optional AM/PM suffix (any case) with hours 1–12 (0 accepted as midnight).
// Text that does not parse, or names no real date, gives DateTime::MinValue() (1 January of year 1).
DateTime Parse(std::string_view text);

}  // namespace gw::SavedTime
