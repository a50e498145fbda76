#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace reelpost::unicode {

using Date = std::chrono::year_month_day;
/// Since midnight.
using TimeOfDay = std::chrono::seconds;
using DateTime = std::chrono::local_seconds;

// Like numbers, dates are written one way in every locale, so that a file reads the same wherever it goes:
// "2024-02-29", "17:05:00", and the two with a blank between them.

std::string DateToStr(Date date);
std::string TimeToStr(TimeOfDay time);
std::string DateTimeToStr(DateTime moment);

std::optional<Date> TryStrToDate(std::string_view text);
/// The seconds may be left out.
std::optional<TimeOfDay> TryStrToTime(std::string_view text);
/// The time may be left out.
std::optional<DateTime> TryStrToDateTime(std::string_view text);

}  // namespace reelpost::unicode
