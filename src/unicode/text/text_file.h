#pragma once

#include <functional>

#include "platform/base/stream.h"

namespace reelpost::unicode {

constexpr char16_t kByteOrderMark = 0xFEFF;

enum class TextEncoding : uint8_t { kAnsi, kUtf16LittleEndian, kUtf16BigEndian, kUtf8 };

/// Consumes the byte-order mark at the stream's position. Without one, the text is ANSI and the stream stays put.
TextEncoding DetectTextEncoding(TStream& stream);

/// The rest of the stream. Invalid bytes become U+FFFD, so that one of them never costs the whole text.
std::u16string ReadText(TStream& stream, TextEncoding encoding);

/// Gives a file the content that `write` produces, or leaves it as it was and throws.
void ReplaceFile(std::u16string_view file_name, const std::function<void(TStream&)>& write);

}  // namespace reelpost::unicode
