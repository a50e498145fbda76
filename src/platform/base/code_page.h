#pragma once

#include <string>
#include <string_view>

namespace reelpost::inline platform {

/// The system code page.
constexpr int kUtf8CodePage = 65001;
/// Maps all 256 bytes both ways, so it shows any bytes as text without loss.
constexpr int kWindows1252 = 1252;

/// Invalid bytes become U+FFFD. Throws `EConvertError` for an unknown code page.
std::u16string DecodeCodePage(std::string_view bytes, int code_page);

/// A character that the code page lacks becomes "?". Throws `EConvertError` for an unknown code page.
std::string EncodeCodePage(std::u16string_view text, int code_page);

}  // namespace reelpost::inline platform
