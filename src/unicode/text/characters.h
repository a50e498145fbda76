#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reelpost::unicode {

/// The bits that `WideCharType` answers.
enum CharTypeBit : uint16_t {
    kCharUpper = 0x01,
    kCharLower = 0x02,
    kCharDigit = 0x04,
    kCharSpace = 0x08,
    kCharPunct = 0x10,  ///< Symbols such as "+" and "$" too.
    kCharControl = 0x20,
    kCharBlank = 0x40,
    kCharHexDigit = 0x80,
    kCharAlpha = 0x100,
    kCharDefined = 0x200,
};

uint16_t WideCharType(char16_t character);
bool IsWideCharSpace(char16_t character);
bool IsWideCharPunct(char16_t character);
/// A space, punctuation, or the zero unit.
bool IsWideWordDelimiter(char16_t character);
bool IsCharInDefaultCodePage(char16_t character);

char16_t WideCharUpper(char16_t character);
/// Keeps the length, so positions in the result hold for the text.
std::u16string WideUpper(std::u16string_view text);
/// 0 for empty text.
char16_t WideLastChar(std::u16string_view text);

}  // namespace reelpost::unicode
