#include "app/project/option_value.h"

#include <algorithm>
#include <cmath>

#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace {

constexpr std::u16string_view kBooleans[] = {u"True", u"False"};

/// Empty when the value is fine, else why it is not.
using Verdict = std::optional<std::string>;

bool IsDecimal(std::u16string_view text) {
    // The number reader would also take "$FF" and "0xFF", which the player would not.
    return !text.empty() && text.find_first_of(u"$xX") == std::u16string_view::npos;
}

template <typename Number, typename Parse>
Verdict CheckNumber(const TStyleParam& param, std::optional<Number> number, Parse parse) {
    if (!number || !std::isfinite(static_cast<double>(*number))) return "is not a number of this option's kind";
    const std::u16string &min = param.Min.SlotText(), &max = param.Max.SlotText();
    // A bound that the definitions leave out does not limit.
    const std::optional<Number> least = min.empty() ? std::nullopt : parse(ToUtf8(min)),
                                most = max.empty() ? std::nullopt : parse(ToUtf8(max));
    if ((least && !(*number >= *least)) || (most && !(*number <= *most)))
        return "is not between " + ToUtf8(min) + " and " + ToUtf8(max);
    return std::nullopt;
}

bool IsColorText(std::u16string_view text) {
    const auto is_hex = [](char16_t c) { return c < 0x80 && std::isxdigit(c) != 0; };
    return text.size() == 8 && SameText(text.substr(0, 2), u"0x") && std::ranges::all_of(text.substr(2), is_hex);
}

bool IsOneOf(std::u16string_view value, const auto& choices) {
    return std::ranges::any_of(choices, [&](std::u16string_view choice) { return SameText(choice, value); });
}

Verdict Check(const TStyleParam& param) {
    const std::u16string& value = param.Value.SlotText();
    switch (param.Kind()) {
        case ParamType::kInteger:
            if (!IsDecimal(value)) return "is not a decimal integer";
            return CheckNumber(param, TryStrToInt(ToUtf8(value)), TryStrToInt);
        case ParamType::kSingle: return CheckNumber(param, TryStrToFloat(ToUtf8(value)), TryStrToFloat);
        case ParamType::kColor:
            if (!IsColorText(value)) return "is not a colour of the form 0xRRGGBB";
            break;
        case ParamType::kBool:
            if (!IsOneOf(value, kBooleans)) return "is neither True nor False";
            break;
        case ParamType::kSelection:
            if (!IsOneOf(value, SplitChoices(param.Selection.SlotText())))
                return "is not one of \"" + ToUtf8(param.Selection.SlotText()) + "\"";
            break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace

void CheckOptionValue(const TStyleParam& param) {
    if (const Verdict wrong = Check(param)) {
        throw EConvertError("Option \"" + ToUtf8(param.Name.SlotText()) + "\": '" + ToUtf8(param.Value.SlotText()) +
                            "' " + *wrong);
    }
}

}  // namespace reelpost::app
