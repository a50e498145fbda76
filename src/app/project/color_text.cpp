#include "app/project/color_text.h"

#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace {

constexpr uint32_t SwapRedAndBlue(uint32_t color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

}  // namespace

uint32_t ColorTextToRgb(std::u16string_view text) {
    const auto digits = text.size() >= 8 ? TryStrToInt("$" + ToUtf8(text.substr(2, 6))) : std::nullopt;
    if (!digits) throw EConvertError("'" + ToUtf8(text) + "' is not a valid color value");
    return SwapRedAndBlue(*digits);
}

std::u16string RgbToHexText(uint32_t color) { return u"0x" + ToUtf16(RgbToHtmlHex(color)); }

std::string RgbToHtmlHex(uint32_t color) { return IntToHex(SwapRedAndBlue(color), 6); }

std::string HtmlColor(std::u16string_view text) { return "#" + RgbToHtmlHex(ColorTextToRgb(text)); }

}  // namespace reelpost::app
