#include "swf/actions/push_action.h"

#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "swf/io/stored_text.h"

namespace reelpost::swf {

namespace {

using enum PushType;

constexpr std::string_view kTypeWords[] = {"str",    "float", "null",   "undef",   "reg", "bool",
                                           "double", "int",   "const8", "const16", "def"};

double AsNumber(const PushValue& value) {
    if (const auto* integer = std::get_if<int64_t>(&value)) return *integer;
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* number = std::get_if<float>(&value)) return *number;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? -1 : 0;
    if (const auto* text = std::get_if<std::string>(&value)) return StrToFloat(*text);
    return 0;
}

int64_t AsInteger(const PushValue& value) {
    const auto* integer = std::get_if<int64_t>(&value);
    return integer != nullptr ? *integer : Round<int64_t>(AsNumber(value));
}

std::string AsString(const PushValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return FloatToExactStr(AsNumber(value));
}

TPushValueInfo Classify(PushValue value) {
    constexpr PushType kTypes[] = {kUndefined, kNull, kBoolean, kInteger, kFloat, kDouble, kString};
    PushType type = kTypes[value.index()];
    if (value == PushValue("FlashVar_null")) type = kNull;
    if (value == PushValue("FlashVar_undefined")) type = kUndefined;
    if (type == kNull) value = "null";
    if (type == kUndefined) value = "undefined";
    return {std::move(value), type};
}

TPushValueInfo ReadValue(TBitsEngine& in) {
    switch (const auto type = static_cast<PushType>(in.ReadByte())) {
        case kString: return {in.ReadString(), type};
        case kFloat: return {in.ReadFloat(), type};
        case kNull: return {"null", type};
        case kUndefined: return {"undefined", type};
        case kRegister:
        case kBoolean:
        case kConstant8: return {int64_t{in.ReadByte()}, type};
        // Players read a pushed double with its high word first.
        case kDouble: return {std::bit_cast<double>(std::rotl(in.Read<uint64_t>(), 32)), type};
        case kInteger: return {int64_t{in.Read<int32_t>()}, type};
        case kConstant16: return {int64_t{in.ReadWord()}, type};
        default: throw ESWFError("Unknown type of pushed value");
    }
}

void WriteValue(TBitsEngine& out, const TPushValueInfo& info) {
    out.WriteByte(static_cast<uint8_t>(info.ValueType));
    switch (info.ValueType) {
        case kString: {
            const auto* text = std::get_if<std::string>(&info.Value);
            return out.WriteString(StringToStore(text != nullptr ? *text : AsString(info.Value)));
        }
        case kFloat: return out.WriteFloat(AsNumber(info.Value));
        case kBoolean: {
            // A player takes any byte but zero for true, and the byte read is kept.
            const auto* flag = std::get_if<bool>(&info.Value);
            return out.WriteByte(flag != nullptr ? *flag : static_cast<uint8_t>(AsInteger(info.Value)));
        }
        case kRegister:
        case kConstant8: return out.WriteByte(Narrow<uint8_t>(AsInteger(info.Value)));
        case kDouble: return out.Write<uint64_t>(std::rotl(std::bit_cast<uint64_t>(AsNumber(info.Value)), 32));
        case kInteger: return out.WriteDWord(AsInteger(info.Value));
        case kConstant16: return out.WriteWord(Narrow<uint16_t>(AsInteger(info.Value)));
        default: return;
    }
}

/// A value written by hand, without its type.
PushValue GuessValue(XmlMap& xml) {
    std::string text = xml.Node().Text();
    if (const auto integer = TryStrToInt(text)) return int64_t{*integer};
    if (const auto number = TryStrToFloat(text); number && std::isfinite(*number)) return *number;
    if (SameText(text, "true") || SameText(text, "false")) return SameText(text, "true");
    xml.Required(XmlMap::kContent, text);
    return text;
}

/// As a word, unless the byte is neither zero nor one.
void MapBoolean(XmlMap& xml, TPushValueInfo& info) {
    if (xml.Reading()) {
        if (const auto byte = TryStrToInt(xml.Node().Text()); byte && *byte >= 0 && *byte <= UINT8_MAX) {
            info.Value = int64_t{*byte};
            return;
        }
        bool flag = false;
        xml.Required(XmlMap::kContent, flag);
        info.Value = flag;
        return;
    }
    int64_t byte = std::holds_alternative<bool>(info.Value) ? std::get<bool>(info.Value) : AsInteger(info.Value);
    if (byte != 0 && byte != 1) return xml.Required(XmlMap::kContent, byte);
    bool flag = byte != 0;
    xml.Required(XmlMap::kContent, flag);
}

void MapValue(XmlMap& xml, TPushValueInfo& info) {
    auto word = static_cast<uint8_t>(xml.Reading() ? kFromValue : info.ValueType);
    if (xml.Has("Type", true)) xml.Word("Type", word, kTypeWords);
    if (word >= std::size(kTypeWords)) xml.Node().RejectAttribute("Type");
    info.ValueType = static_cast<PushType>(word);

    const auto map_as = [&](auto value) {
        xml.Required(XmlMap::kContent, value);
        if (xml.Reading()) info.Value = std::move(value);
    };
    switch (info.ValueType) {
        case kString:
        case kNull:
        case kUndefined: return map_as(AsString(info.Value));
        case kFloat:
        case kDouble: return map_as(AsNumber(info.Value));
        case kBoolean: return MapBoolean(xml, info);
        case kFromValue: info = Classify(GuessValue(xml)); return;
        default: return map_as(AsInteger(info.Value));
    }
}

}  // namespace

int TSWFActionPush::MinVersion() const {
    return std::ranges::any_of(Values, [](const TPushValueInfo& info) { return info.ValueType > kFloat; }) ? 5 : 4;
}

int TSWFActionPush::AddValue(PushValue value) {
    Values.push_back(Classify(std::move(value)));
    return ValueCount() - 1;
}

void TSWFActionPush::MapBody(BodyMap& body) {
    // Most pushes have a few values, and growing the list for each would cost more than reading them.
    if (!body.Reading()) return body.Rest(Values, [&](TPushValueInfo& info) { WriteValue(body.Engine(), info); });
    Values.reserve(std::min(BodyLength / 2, 4));
    while (!body.Engine().AtEnd()) {
        ChargeModel(sizeof(TPushValueInfo));
        Values.push_back(ReadValue(body.Engine()));
    }
}

void TSWFActionPush::MapXml(XmlMap& xml) { xml.Items("Variable", Values, XmlMap::Match::kAnyName, MapValue); }

}  // namespace reelpost::swf
