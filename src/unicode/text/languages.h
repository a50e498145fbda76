#pragma once

#include <cstdint>
#include <string>

namespace reelpost::unicode {

/// The language in the low 10 bits, its region or script above them: 0x0407 is German as in Germany.
using LanguageId = uint16_t;

LanguageId UserLanguage();
/// Such as "de_DE". Empty for an unknown language.
std::string LocaleName(LanguageId language);

/// The language's traditional 8-bit code page; the system's, UTF-8, when it has none.
int CodePageOfLanguage(LanguageId language);
/// A locale identifier is a language identifier with a sort order above it.
int CodePageOfLocale(uint32_t locale);
/// The keyboard layout is not known without a display, so this is the code page of the user's language.
int KeyboardCodePage();

/// A code below 256 is a byte of the code page. One that is no character by itself is returned unchanged.
char16_t KeyToWideChar(uint16_t key, int code_page = KeyboardCodePage());

}  // namespace reelpost::unicode
