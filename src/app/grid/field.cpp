#include "app/grid/field.h"

#include <algorithm>

#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace {

template <typename Number>
std::optional<FieldError> StoreNumber(TField& field, std::optional<Number> number, Number min, Number max) {
    if (!number) return FieldError::kNotANumber;
    if (!(*number >= min && *number <= max)) return FieldError::kOutOfRange;
    field.Value = *number;
    return std::nullopt;
}

}  // namespace

std::u16string ColorToText(TColor color) {
    return ToUtf16(std::to_string(GetRValue(color)) + ", " + std::to_string(GetGValue(color)) + ", " +
                   std::to_string(GetBValue(color)));
}

TColor TextToColor(std::u16string_view text) {
    std::vector<std::u16string_view> parts = Split(text, u',');
    parts.resize(3);
    return RGB(StrToInt(ToUtf8(parts[0])), StrToInt(ToUtf8(parts[1])), StrToInt(ToUtf8(parts[2])));
}

std::u16string FieldDisplayText(const TField& field) {
    using enum TFieldType;
    switch (field.FieldType) {
        case kInteger: return ToUtf16(std::to_string(std::get<int32_t>(field.Value)));
        case kFloat: return ToUtf16(FloatToStr(std::get<double>(field.Value)));
        case kColor: return ColorToText(std::get<int32_t>(field.Value));
        case kChoice: {
            const size_t index = std::get<int32_t>(field.Value);
            return index < field.Choices.size() ? field.Choices[index] : std::u16string();
        }
        case kString:
        case kImageFile:
        case kFormatText: return std::get<std::u16string>(field.Value);
    }
    return {};
}

std::optional<FieldError> ParseIntoField(TField& field, const std::u16string& text) {
    using enum TFieldType;
    switch (field.FieldType) {
        case kInteger: return StoreNumber(field, TryStrToInt(ToUtf8(text)), field.MinInt, field.MaxInt);
        case kFloat: return StoreNumber(field, TryStrToFloat(ToUtf8(text)), field.MinFloat, field.MaxFloat);
        case kColor: field.Value = int32_t(TextToColor(text)); break;
        case kChoice:
            if (const auto found = std::ranges::find(field.Choices, text); found != field.Choices.end()) {
                field.Value = int32_t(found - field.Choices.begin());
            }
            break;
        case kString:
        case kImageFile:
        case kFormatText: field.Value = text; break;
    }
    return std::nullopt;
}

}  // namespace reelpost::app
