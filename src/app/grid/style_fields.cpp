#include "app/grid/style_fields.h"

#include <QFontDatabase>

#include "app/project/color_text.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace {

std::u16string ExpandLineFeeds(std::u16string_view text) {
    // A text that was edited before has its carriage returns already.
    return ReplaceAll(ReplaceAll(text, u"\r\n", u"\n"), u"\n", u"\r\n");
}

std::vector<std::u16string> ScreenFonts() {
    std::vector<std::u16string> names;
    for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdU16String());
    return names;
}

TField FieldOf(const TStyleParam& param) {
    TField field{param.Caption.SlotText(), param.Category.SlotText()};
    const std::u16string& value = param.Value.SlotText();
    const auto hold = [&](TFieldType type, decltype(TField::Value) content) {
        field.FieldType = type;
        field.Value = std::move(content);
    };
    const auto choose = [&](std::vector<std::u16string> choices, int32_t fallback) {
        const auto found = std::ranges::find_if(choices, [&](const auto& choice) { return SameText(choice, value); });
        hold(TFieldType::kChoice, found == choices.end() ? fallback : int32_t(found - choices.begin()));
        field.Choices = std::move(choices);
    };
    const auto narrow = [](const Slot& slot) { return ToUtf8(slot.SlotText()); };

    switch (param.Kind()) {
        case ParamType::kColor: hold(TFieldType::kColor, int32_t(ColorTextToRgb(value))); break;
        case ParamType::kBool: choose({u"True", u"False"}, 1); break;
        case ParamType::kSelection: choose(SplitChoices(param.Selection.SlotText()), -1); break;
        case ParamType::kFont: choose(ScreenFonts(), 0); break;
        case ParamType::kInteger:
            hold(TFieldType::kInteger, StrToInt(narrow(param.Value)));
            field.MinInt = StrToInt(narrow(param.Min));
            field.MaxInt = StrToInt(narrow(param.Max));
            break;
        case ParamType::kSingle:
            hold(TFieldType::kFloat, StrToFloat(narrow(param.Value)));
            field.MinFloat = StrToFloat(narrow(param.Min));
            field.MaxFloat = StrToFloat(narrow(param.Max));
            break;
        case ParamType::kImageFile: hold(TFieldType::kImageFile, ExpandLineFeeds(value)); break;
        default: hold(TFieldType::kString, ExpandLineFeeds(value));
    }
    return field;
}

}  // namespace

void FillPropertyTree(const TStyleRecord& style, TLazyPropertyTree& grid) {
    std::vector<TField> fields;
    std::ranges::transform(style.Params, std::back_inserter(fields), FieldOf);
    grid.Fields = std::move(fields);
    grid.BuildCategories();
    grid.CollapseAll();
    if (tree::PLazyNode first = grid.GetFirstNode()) grid.ExpandAll(first);
}

void StoreFieldInStyle(const TField& field, TStyleRecord& style) {
    const auto param = std::ranges::find_if(style.Params, [&](const TStyleParam& candidate) {
        return SameText(candidate.Caption.SlotText(), field.Caption) &&
               SameText(candidate.Category.SlotText(), field.Category);
    });
    if (param == style.Params.end()) return;
    const bool is_color = field.FieldType == TFieldType::kColor;
    param->Value.StoreSlotText(is_color ? RgbToHexText(std::get<int32_t>(field.Value)) : FieldDisplayText(field));
}

}  // namespace reelpost::app
