#pragma once

#include <span>

#include "platform/base/bytes.h"
#include "platform/base/code_page.h"

namespace reelpost::unicode {

constexpr int kUtf7CodePage = 65000;
/// Stands for the system's encoding, which is UTF-8. Unlike `kUtf8CodePage`, it is decoded leniently.
constexpr int DefaultAnsiCodePage = 3;

/// An unknown code page gives empty text.
std::u16string AnsiToWide(std::string_view bytes, int code_page = DefaultAnsiCodePage);
std::string WideToAnsi(std::u16string_view text, int code_page = DefaultAnsiCodePage);

/// An unpaired surrogate is written as three bytes, so that any text reads back.
std::string EncodeUtf8(std::u16string_view text);
/// Also reads surrogates written one by one. Any invalid byte makes the whole result empty.
std::u16string DecodeUtf8(std::string_view bytes);
/// As `DecodeUtf8`, but invalid bytes become U+FFFD and the rest is kept.
std::u16string DecodeUtf8Leniently(std::string_view bytes);

/// RFC 2152, with the optional characters written directly, and no "-" where none is needed.
std::string EncodeUtf7(std::u16string_view text);
/// Throws `EUniGeneralError`.
std::u16string DecodeUtf7(std::string_view bytes);

/// No byte-order mark is written or expected. An odd last byte is ignored.
Bytes EncodeUtf16(std::u16string_view text, std::endian order = std::endian::little);
std::u16string DecodeUtf16(ByteSpan bytes, std::endian order = std::endian::little);

/// Stops at the first zero unit.
void SwapWideByteOrder(std::span<char16_t> text);

}  // namespace reelpost::unicode
