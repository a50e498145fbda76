#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reelpost::app {

/// One text of a parameter, at most 254 units long.
class Slot {
public:
    /// Cuts a longer text, never inside a surrogate pair.
    void StoreSlotText(std::u16string_view text);
    const std::u16string& SlotText() const { return text_; }

    bool operator==(const Slot&) const = default;

private:
    std::u16string text_;
};

enum class ParamType { kInteger, kSingle, kBool, kColor, kSelection, kString, kFont, kImageFile, kUnknown };

/// One option of a style: its definition and its current value.
struct TStyleParam {
    Slot Name, Value, Type, Category, Caption, Default, Min, Max, EmbedChars, FontSize, Selection;

    ParamType Kind() const;

    bool operator==(const TStyleParam&) const = default;
};

/// A style's options, in the order in which they are shown and written. The only store of the user's values.
struct TStyleRecord {
    std::u16string Name;
    std::vector<TStyleParam> Params;

    /// The first parameter of that name, in any case.
    TStyleParam* Find(std::u16string_view name);
    const TStyleParam* Find(std::u16string_view name) const;

    bool operator==(const TStyleRecord&) const = default;
};

/// Reads a skin's definitions. A root other than PARAMSXML gives a style without parameters.
TStyleRecord ParseParamsXml(std::string_view definitions);

/// The choices of a selection, split at every ";": an empty choice counts except at the end, so "a;b;" gives a, b.
std::vector<std::u16string> SplitChoices(std::u16string_view selection);

/// Copies the values of the parameters that both styles have.
void MergeStyleValues(TStyleRecord& target, const TStyleRecord& source);

}  // namespace reelpost::app
