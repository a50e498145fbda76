#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/color.h"

namespace reelpost::app {

enum class TFieldType : uint8_t { kInteger, kString, kChoice, kColor, kFloat, kImageFile, kFormatText };

/// One option in a property grid.
struct TField {
    std::u16string Caption, Category;
    TFieldType FieldType = TFieldType::kInteger;
    /// An integer, a colour and an index into `Choices` are all the first alternative.
    std::variant<int32_t, double, std::u16string> Value;
    std::vector<std::u16string> Choices;
    /// Inclusive.
    int32_t MinInt = 0, MaxInt = 0;
    double MinFloat = 0, MaxFloat = 0;
};

struct TCategory {
    std::u16string Name;
    /// Indexes into the grid's fields.
    std::vector<size_t> Items;
};
using TCategories = std::vector<TCategory>;

/// Empty for a choice that is not in its list.
std::u16string FieldDisplayText(const TField& field);

/// "255, 128, 0". Reading anything else throws `EConvertError`.
std::u16string ColorToText(TColor color);
TColor TextToColor(std::u16string_view text);

enum class FieldError { kNotANumber, kOutOfRange };
/// A rejected number, and a text that is none of the choices, leave the field as it is.
std::optional<FieldError> ParseIntoField(TField& field, const std::u16string& text);

}  // namespace reelpost::app
