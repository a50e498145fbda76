#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reelpost::app {

// Options hold a colour as the text 0xRRGGBB. In memory it has red in the low byte.

/// The first two characters are not looked at. Throws `EConvertError`.
uint32_t ColorTextToRgb(std::u16string_view text);
std::u16string RgbToHexText(uint32_t color);
/// The six digits alone.
std::string RgbToHtmlHex(uint32_t color);
/// "0xcf1a1a" gives "#CF1A1A".
std::string HtmlColor(std::u16string_view text);

}  // namespace reelpost::app
