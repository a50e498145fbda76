#pragma once

#include "platform/base/xml_node.h"
#include "swf/io/plain_records.h"

namespace reelpost::swf {

// The XML forms of the plain records. `scale` is the number of twips in a unit of the document's coordinates.

inline std::string ReadAttributeDef(const XmlNode& node, std::string_view name, std::string_view fallback) {
    return node.GetString(name, fallback);
}

enum class ColorFormat {
    kDecimal,
    kPlatformHex,  ///< $AABBGGRR
    kWebHex,       ///< #AARRGGBB
};

std::string ColorToText(ColorFormat format, uint32_t rgb);
std::string RGBAToText(uint32_t rgba, ColorFormat format);
/// Any of the three forms. Empty gives 0, and "#RRGGBB" is opaque.
uint32_t ParseColorText(std::string_view text);

void WriteColorAttribute(XmlNode& node, ColorFormat format, std::string_view name, uint32_t rgb);
void WriteRGBAAttribute(XmlNode& node, uint32_t rgba, ColorFormat format, std::string_view name);
TSWFRGBRec ReadRGBAttribute(const XmlNode& node, std::string_view name);
uint32_t ReadRGBAAttribute(const XmlNode& node, std::string_view name);

/// A required coordinate, in twips.
int32_t ReadCoordinate(const XmlNode& node, std::string_view name, int scale);
TPoint ReadPointAttributes(const XmlNode& node, const std::string& prefix, const std::string& suffix, int scale);

void WriteRectAttributes(XmlNode& node, const TRect& rect, const std::string& prefix, int scale);
TRect ReadRectAttributes(const XmlNode& node, const std::string& prefix, int scale);

/// A missing child reads as the all-zero record.
void WriteMatrixNode(XmlNode& node, const TSWFMatrixRec& matrix, std::string_view name, int scale);
TSWFMatrixRec ReadMatrixNode(const XmlNode& node, std::string_view name, int scale);
void WriteColorTransformNode(XmlNode& node, const TSWFColorTransformRec& transform);
TSWFColorTransformRec ReadColorTransformNode(const XmlNode& node);

/// Control characters and "%" become "%" and two hexadecimal digits.
std::string PercentEncode(std::string_view text);
std::string PercentDecode(std::string_view text);

/// Shows any bytes as text, one character for each.
std::string BytesToXmlText(std::string_view bytes);
/// The reverse. Text that no bytes could have given was typed by hand, and is taken as UTF-8.
std::string XmlTextToBytes(std::string_view text);

}  // namespace reelpost::swf
