#include "platform/base/text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "platform/base/collator.h"

namespace reelpost::inline platform {

namespace {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

/// Answers a negative value for invalid bytes.
UChar32 NextCharacter(std::string_view text, size_t& index) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    UChar32 character;
    U8_NEXT(bytes, index, text.size(), character);
    return character;
}

UChar32 NextCharacter(std::u16string_view text, size_t& index) {
    UChar32 character;
    U16_NEXT(text, index, text.size(), character);
    return character;
}

void AppendUtf16(std::u16string& text, UChar32 character) {
    if (character > 0xFFFF) text += U16_LEAD(character);
    text += character > 0xFFFF ? U16_TRAIL(character) : static_cast<char16_t>(character);
}

std::u16string MapCharacters(std::u16string_view text, UChar32 (*map)(UChar32)) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendUtf16(result, map(NextCharacter(text, i)));
    return result;
}

template <typename Char>
std::basic_string_view<Char> TrimOf(std::basic_string_view<Char> text) {
    const auto is_blank = [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) <= ' '; };
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

template <typename View>
std::vector<View> SplitOf(View text, typename View::value_type separator) {
    std::vector<View> pieces;
    for (size_t end; (end = text.find(separator)) != View::npos; text.remove_prefix(end + 1)) {
        pieces.push_back(text.substr(0, end));
    }
    pieces.push_back(text);
    return pieces;
}

template <typename View>
auto ReplaceAllOf(View text, View from, View to) {
    std::basic_string<typename View::value_type> result;
    for (size_t at; !from.empty() && (at = text.find(from)) != View::npos; text.remove_prefix(at + from.size())) {
        result.append(text.substr(0, at)).append(to);
    }
    result.append(text);
    return result;
}

}  // namespace

void AppendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) return text.push_back(static_cast<char>(character));
    if (U_IS_SURROGATE(character) || character > 0x10FFFF) character = 0xFFFD;
    char bytes[U8_MAX_LENGTH];
    size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, character);
    text.append(bytes, length);
}

std::string ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendUtf8(result, NextCharacter(text, i));
    return result;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string result;
    result.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const UChar32 character = NextCharacter(utf8, i);
        AppendUtf16(result, character < 0 ? 0xFFFD : character);
    }
    return result;
}

DecodedCharacter DecodeUtf8Character(std::string_view text) {
    size_t index = 0;
    const UChar32 character = NextCharacter(text, index);
    if (character < 0) return {};
    return {char32_t(character), index};
}

bool IsIdentifierStart(char32_t character) { return u_hasBinaryProperty(UChar32(character), UCHAR_ID_START); }

bool IsIdentifierPart(char32_t character) { return u_hasBinaryProperty(UChar32(character), UCHAR_ID_CONTINUE); }

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (NextCharacter(text, i) < 0) return false;
    }
    return true;
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), AsciiUpper);
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), AsciiLower);
    return result;
}

std::u16string UpperCase(std::u16string_view text) { return MapCharacters(text, u_toupper); }
std::u16string LowerCase(std::u16string_view text) { return MapCharacters(text, u_tolower); }

bool SameText(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, {}, AsciiUpper, AsciiUpper); }
bool SameText(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int CompareText(std::u16string_view a, std::u16string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (const int order = u_toupper(NextCharacter(a, i)) - u_toupper(NextCharacter(b, j))) return order;
    }
    return (i < a.size()) - (j < b.size());
}

int Collate(std::u16string_view a, std::u16string_view b, LetterCase letter_case) {
    static const Collator ignoring(UserLocale(), LetterCase::kIgnore);
    static const Collator respecting(UserLocale(), LetterCase::kRespect);
    return (letter_case == LetterCase::kIgnore ? ignoring : respecting).Compare(a, b);
}

std::string_view Trim(std::string_view text) { return TrimOf(text); }
std::u16string_view Trim(std::u16string_view text) { return TrimOf(text); }

std::vector<std::string_view> Split(std::string_view text, char separator) { return SplitOf(text, separator); }
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    return SplitOf(text, separator);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return ReplaceAllOf(text, from, to);
}
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
    return ReplaceAllOf(text, from, to);
}

}  // namespace reelpost::inline platform
