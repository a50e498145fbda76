#include "unicode/text/date_text.h"

#include <charconv>
#include <cstdio>

#include "platform/base/text.h"

namespace reelpost::unicode {

namespace {

namespace chrono = std::chrono;

/// Empty unless every field is a plain number.
std::vector<int> ParseFields(std::string_view text, char separator) {
    std::vector<int> numbers;
    for (const std::string_view field : Split(Trim(text), separator)) {
        uint16_t number;
        const auto result = std::from_chars(field.data(), field.data() + field.size(), number);
        if (result.ec != std::errc() || result.ptr != field.data() + field.size()) return {};
        numbers.push_back(number);
    }
    return numbers;
}

}  // namespace

std::string DateToStr(Date date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

std::string TimeToStr(TimeOfDay time) {
    const int seconds = static_cast<int>((time - chrono::floor<chrono::days>(time)).count());
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string DateTimeToStr(DateTime moment) {
    return DateToStr(Date(chrono::floor<chrono::days>(moment))) + " " + TimeToStr(moment.time_since_epoch());
}

std::optional<Date> TryStrToDate(std::string_view text) {
    const std::vector<int> fields = ParseFields(text, '-');
    if (fields.size() != 3 || fields[0] > 9999 || fields[1] > 12 || fields[2] > 31) return std::nullopt;
    const Date date = chrono::year(fields[0]) / fields[1] / fields[2];
    return date.ok() ? std::optional(date) : std::nullopt;
}

std::optional<TimeOfDay> TryStrToTime(std::string_view text) {
    std::vector<int> fields = ParseFields(text, ':');
    if (fields.size() == 2) fields.push_back(0);
    if (fields.size() != 3 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
    return chrono::hours(fields[0]) + chrono::minutes(fields[1]) + chrono::seconds(fields[2]);
}

std::optional<DateTime> TryStrToDateTime(std::string_view text) {
    text = Trim(text);
    const size_t blank = text.find(' ');
    const auto date = TryStrToDate(text.substr(0, blank));
    const auto time = blank == text.npos ? TimeOfDay(0) : TryStrToTime(text.substr(blank));
    if (!date || !time) return std::nullopt;
    return chrono::local_days(*date) + *time;
}

}  // namespace reelpost::unicode
