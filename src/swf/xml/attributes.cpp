#include "swf/xml/attributes.h"

#include "platform/base/bytes.h"
#include "platform/base/code_page.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "swf/io/stored_text.h"

namespace reelpost::swf {

namespace {

constexpr const char* kChannels[] = {"R", "G", "B", "A"};

constexpr uint32_t SwapRedAndBlue(uint32_t color) {
    return (color & 0xFF00FF00) | (color & 0xFF) << 16 | (color >> 16 & 0xFF);
}

std::string ColorText(uint32_t color, ColorFormat format, int digits) {
    if (format == ColorFormat::kDecimal) return std::to_string(color);
    return format == ColorFormat::kWebHex ? "#" + IntToHex(SwapRedAndBlue(color), digits)
                                          : "$" + IntToHex(color, digits);
}

uint32_t ParseHex(std::string_view digits) { return StrToInt("$" + std::string(digits)); }

int32_t ReadOptionalCoordinate(const XmlNode& node, const std::string& name, int scale) {
    return node.Has(name) ? ReadCoordinate(node, name, scale) : 0;
}

void WriteOptionalCoordinate(XmlNode& node, const std::string& name, int value, int scale) {
    if (value != 0) node.SetInt(name, value / scale);
}

/// Answers whether the element has any term of the group.
bool ReadTerms(const XmlNode& node, const std::string& group, int channels, int fallback,
               TSWFColorTransformRec::Terms& terms) {
    if (std::none_of(kChannels, kChannels + channels, [&](const char* channel) { return node.Has(group + channel); }))
        return false;
    for (int i = 0; i < channels; ++i) terms[i] = node.GetIntOf<int16_t>(group + kChannels[i], fallback);
    return true;
}

/// A colour that the element gives; a malformed one is refused by the attribute's name, as it was written.
uint32_t ParseColorAttribute(const XmlNode& node, std::string_view name, std::string_view text) {
    try {
        return ParseColorText(text);
    } catch (const EConvertError&) {
        node.RejectAttribute(name);
    }
}

}  // namespace

std::string ColorToText(ColorFormat format, uint32_t rgb) { return ColorText(rgb & 0xFFFFFF, format, 6); }
std::string RGBAToText(uint32_t rgba, ColorFormat format) { return ColorText(rgba, format, 8); }

uint32_t ParseColorText(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return 0;
    if (text[0] == '$') return ParseHex(text.substr(1, 8));
    if (text[0] != '#') return StrToInt64(text);
    if (text.size() < 7) throw EConvertError("'" + std::string(text) + "' is not a valid color value");
    return SwapRedAndBlue(text.size() >= 9 ? ParseHex(text.substr(1, 8)) : 0xFF000000 | ParseHex(text.substr(1, 6)));
}

void WriteColorAttribute(XmlNode& node, ColorFormat format, std::string_view name, uint32_t rgb) {
    node.SetString(name, ColorToText(format, rgb));
}

void WriteRGBAAttribute(XmlNode& node, uint32_t rgba, ColorFormat format, std::string_view name) {
    node.SetString(name, RGBAToText(rgba, format));
}

TSWFRGBRec ReadRGBAttribute(const XmlNode& node, std::string_view name) {
    const std::string text = ReadAttributeDef(node, name, "");
    return RGBValueToSWFRGB(ParseColorAttribute(node, name, text.starts_with('#') ? text.substr(0, 7) : text));
}

uint32_t ReadRGBAAttribute(const XmlNode& node, std::string_view name) {
    return ParseColorAttribute(node, name, ReadAttributeDef(node, name, ""));
}

int32_t ReadCoordinate(const XmlNode& node, std::string_view name, int scale) {
    const double twips = node.GetFloat(name) * scale;
    if (!(std::abs(twips) <= INT32_MAX)) node.RejectAttribute(name);
    return Round(twips);
}

TPoint ReadPointAttributes(const XmlNode& node, const std::string& prefix, const std::string& suffix, int scale) {
    return {ReadCoordinate(node, prefix + "X" + suffix, scale), ReadCoordinate(node, prefix + "Y" + suffix, scale)};
}

void WriteRectAttributes(XmlNode& node, const TRect& rect, const std::string& prefix, int scale) {
    WriteOptionalCoordinate(node, prefix + "XMin", rect.Left, scale);
    WriteOptionalCoordinate(node, prefix + "YMin", rect.Top, scale);
    node.SetInt(prefix + "XMax", rect.Right / scale);
    node.SetInt(prefix + "YMax", rect.Bottom / scale);
}

TRect ReadRectAttributes(const XmlNode& node, const std::string& prefix, int scale) {
    const TPoint max = ReadPointAttributes(node, prefix, "Max", scale);
    return {ReadOptionalCoordinate(node, prefix + "XMin", scale), ReadOptionalCoordinate(node, prefix + "YMin", scale),
            max.X, max.Y};
}

void WriteMatrixNode(XmlNode& parent, const TSWFMatrixRec& matrix, std::string_view name, int scale) {
    XmlNode& node = parent.AddChild(name);
    WriteOptionalCoordinate(node, "X", matrix.TranslateX, scale);
    WriteOptionalCoordinate(node, "Y", matrix.TranslateY, scale);
    if (matrix.HasScale) {
        node.SetFloat("ScaleX", matrix.ScaleX / 65536.0);
        node.SetFloat("ScaleY", matrix.ScaleY / 65536.0);
    }
    if (matrix.HasRotate) {
        node.SetFloat("SkewX", matrix.RotateSkew1 / 65536.0);
        node.SetFloat("SkewY", matrix.RotateSkew0 / 65536.0);
    }
}

TSWFMatrixRec ReadMatrixNode(const XmlNode& parent, std::string_view name, int scale) {
    const XmlNode* node = parent.FindChild(name);
    if (node == nullptr) return {};
    const bool scaled = node->Has("ScaleX"), skewed = node->Has("SkewX");
    const auto term = [&](bool present, std::string_view attribute) {
        return present ? FloatToFixed(node->GetFloat(attribute)) : 0;
    };
    return MakeSWFMatrix(scaled, skewed, term(scaled, "ScaleX"), term(scaled, "ScaleY"), term(skewed, "SkewX"),
                         term(skewed, "SkewY"), ReadOptionalCoordinate(*node, "X", scale),
                         ReadOptionalCoordinate(*node, "Y", scale));
}

void WriteColorTransformNode(XmlNode& parent, const TSWFColorTransformRec& transform) {
    XmlNode& node = parent.AddChild("ColorTransform");
    node.SetBool("Alpha", transform.HasAlpha);
    const auto write_terms = [&](const std::string& group, const TSWFColorTransformRec::Terms& terms) {
        for (int i = 0; i < transform.Channels(); ++i) node.SetInt(group + kChannels[i], terms[i]);
    };
    if (transform.HasAddTerms) write_terms("Add", transform.Add);
    if (transform.HasMultTerms) write_terms("Mult", transform.Mult);
}

TSWFColorTransformRec ReadColorTransformNode(const XmlNode& parent) {
    const XmlNode* node = parent.FindChild("ColorTransform");
    if (node == nullptr) return {};
    TSWFColorTransformRec transform{.HasAlpha = node->GetBool("Alpha", true)};
    transform.HasAddTerms = ReadTerms(*node, "Add", transform.Channels(), 0, transform.Add);
    transform.HasMultTerms = ReadTerms(*node, "Mult", transform.Channels(), 256, transform.Mult);
    return transform;
}

std::string PercentEncode(std::string_view text) {
    std::string encoded;
    for (uint8_t c : text) c < ' ' || c == '%' ? void(encoded += "%" + IntToHex(c, 2)) : encoded.push_back(c);
    return encoded;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool escaped = text[i] == '%';
        decoded += escaped ? static_cast<char>(ParseHex(text.substr(i + 1, 2))) : text[i];
        if (escaped) i += 2;
    }
    return decoded;
}

std::string BytesToXmlText(std::string_view bytes) {
    return IsAscii(bytes) ? std::string(bytes) : ToUtf8(DecodeCodePage(bytes, kWindows1252));
}

std::string XmlTextToBytes(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    const std::string bytes = EncodeCodePage(ToUtf16(text), kWindows1252);
    return BytesToXmlText(bytes) == text ? bytes : std::string(text);
}

}  // namespace reelpost::swf
