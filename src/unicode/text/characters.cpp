#include "unicode/text/characters.h"

#include <unicode/uchar.h>

#include "platform/base/text.h"

namespace reelpost::unicode {

uint16_t WideCharType(char16_t character) {
    constexpr std::pair<CharTypeBit, UBool (*)(UChar32)> kTests[] = {
        {kCharUpper, u_isupper}, {kCharLower, u_islower},     {kCharDigit, u_isdigit}, {kCharControl, u_iscntrl},
        {kCharBlank, u_isblank}, {kCharHexDigit, u_isxdigit}, {kCharAlpha, u_isalpha}, {kCharDefined, u_isdefined},
    };
    uint16_t bits = (IsWideCharSpace(character) ? kCharSpace : 0) | (IsWideCharPunct(character) ? kCharPunct : 0);
    for (const auto& [bit, test] : kTests) {
        if (test(character)) bits |= bit;
    }
    return bits;
}

bool IsWideCharSpace(char16_t character) { return u_isUWhiteSpace(character); }

bool IsWideCharPunct(char16_t character) { return (U_GET_GC_MASK(character) & (U_GC_P_MASK | U_GC_S_MASK)) != 0; }

bool IsWideWordDelimiter(char16_t character) {
    return character == 0 || IsWideCharSpace(character) || IsWideCharPunct(character);
}

// UTF-8 has every character, but no form for half of one.
bool IsCharInDefaultCodePage(char16_t character) { return !IsHighSurrogate(character) && !IsLowSurrogate(character); }

char16_t WideCharUpper(char16_t character) { return static_cast<char16_t>(u_toupper(character)); }

std::u16string WideUpper(std::u16string_view text) { return UpperCase(text); }

char16_t WideLastChar(std::u16string_view text) { return text.empty() ? 0 : text.back(); }

}  // namespace reelpost::unicode
