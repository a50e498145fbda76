#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reelpost::inline platform {

/// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
/// Invalid bytes become U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
bool IsValidUtf8(std::string_view text);
void AppendUtf8(std::string& text, char32_t character);
struct DecodedCharacter {
    char32_t Character = 0;
    /// Its bytes; 0 where `text` begins with no whole character.
    size_t Length = 0;
};
/// The character that `text` begins with.
DecodedCharacter DecodeUtf8Character(std::string_view text);

/// Whether a character may begin, or go on, a name in program text, as Unicode's identifier properties tell.
bool IsIdentifierStart(char32_t character);
bool IsIdentifierPart(char32_t character);

constexpr bool IsHighSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

/// 8-bit text changes case in its ASCII letters only; wide text in all, one character for one.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);

/// Equality, and order by code, ignoring case as `UpperCase` does.
bool SameText(std::string_view a, std::string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
int CompareText(std::u16string_view a, std::u16string_view b);

enum class LetterCase { kIgnore, kRespect };

/// The order in which the user's language sorts: negative, 0 or positive. Accents always count.
int Collate(std::u16string_view a, std::u16string_view b, LetterCase letter_case = LetterCase::kIgnore);

/// Drops blanks and control characters from both ends. The result points into `text`.
std::string_view Trim(std::string_view text);
std::u16string_view Trim(std::u16string_view text);

/// The pieces between separators, empty ones included. They point into `text`.
std::vector<std::string_view> Split(std::string_view text, char separator);
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to);

}  // namespace reelpost::inline platform
