#include "app/project/style_record.h"

#include <algorithm>
#include <utility>

#include "platform/base/text.h"
#include "platform/base/xml_document.h"

namespace reelpost::app {

namespace {

constexpr size_t kSlotLength = 254;

/// In the order of `ParamType`.
constexpr std::u16string_view kTypeNames[] = {u"integer",   u"single", u"bool", u"color",
                                              u"selection", u"string", u"font", u"imagefile"};

TStyleParam ParseParam(const XmlNode& node) {
    const auto store = [&](Slot& slot, std::string_view attribute) {
        slot.StoreSlotText(ToUtf16(node.GetString(attribute, "")));
    };
    TStyleParam param;
    param.Name.StoreSlotText(ToUtf16(node.Name()));
    store(param.Value, "default");
    store(param.Type, "type");
    store(param.Category, "category");
    store(param.Caption, "caption");
    store(param.Default, "default");
    switch (param.Kind()) {
        case ParamType::kInteger:
        case ParamType::kSingle:
            store(param.Min, "min");
            store(param.Max, "max");
            break;
        case ParamType::kSelection: param.Selection.StoreSlotText(ToUtf16(node.GetString("selection"))); break;
        case ParamType::kFont:
            store(param.EmbedChars, "embedchars");
            store(param.FontSize, "fontsize");
            break;
        default: break;
    }
    return param;
}

}  // namespace

void Slot::StoreSlotText(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    if (text.size() > kSlotLength) text = text.substr(0, kSlotLength - IsHighSurrogate(text[kSlotLength - 1]));
    text_ = text;
}

ParamType TStyleParam::Kind() const {
    const auto* name =
        std::ranges::find_if(kTypeNames, [&](std::u16string_view known) { return SameText(known, Type.SlotText()); });
    return static_cast<ParamType>(name - kTypeNames);
}

const TStyleParam* TStyleRecord::Find(std::u16string_view name) const {
    const auto param =
        std::ranges::find_if(Params, [&](const TStyleParam& p) { return SameText(p.Name.SlotText(), name); });
    return param != Params.end() ? &*param : nullptr;
}

TStyleParam* TStyleRecord::Find(std::u16string_view name) {
    return const_cast<TStyleParam*>(std::as_const(*this).Find(name));
}

TStyleRecord ParseParamsXml(std::string_view definitions) {
    const XmlNode root = ParseXml(definitions);
    TStyleRecord style;
    if (root.Name() != "PARAMSXML") return style;
    for (const XmlNode& node : root.Children()) style.Params.push_back(ParseParam(node));
    return style;
}

void MergeStyleValues(TStyleRecord& target, const TStyleRecord& source) {
    for (const TStyleParam& param : source.Params) {
        if (TStyleParam* counterpart = target.Find(param.Name.SlotText())) counterpart->Value = param.Value;
    }
}

std::vector<std::u16string> SplitChoices(std::u16string_view selection) {
    std::vector<std::u16string_view> pieces = Split(selection, u';');
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    return {pieces.begin(), pieces.end()};
}

}  // namespace reelpost::app
