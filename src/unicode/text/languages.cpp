#include "unicode/text/languages.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <vector>

#include "platform/base/collator.h"
#include "unicode/text/encodings.h"

namespace reelpost::unicode {

namespace {

constexpr LanguageId kPrimaryLanguageMask = 0x3FF;
constexpr LanguageId kInvariantLanguage = 0x7F;
constexpr LanguageId kUserDefaultLanguage = 0x400;
constexpr LanguageId kSystemDefaultLanguage = 0x800;

struct CodePageUsers {
    int code_page;
    /// Whole identifiers where a region or script differs from its language; primary languages otherwise.
    std::vector<LanguageId> languages;
};

int FindCodePage(LanguageId language) {
    static const CodePageUsers kUsers[] = {
        {874, {0x1E}},                            // Thai
        {932, {0x11}},                            // Japanese
        {936, {0x04}},                            // Simplified Chinese
        {949, {0x12}},                            // Korean
        {950, {0x0404, 0x0C04, 0x1404, 0x7C04}},  // Traditional Chinese
        // Czech, Hungarian, Polish, Romanian, Croatian, Slovak, Albanian, Slovenian, Turkmen
        {1250, {0x05, 0x0E, 0x15, 0x18, 0x1A, 0x1B, 0x1C, 0x24, 0x42}},
        // Bulgarian, Russian, Ukrainian, Belarusian, Tajik, Macedonian, Kazakh, Kyrgyz, Tatar, Mongolian, Bashkir,
        // Sakha; then Serbian, Bosnian, Azerbaijani and Uzbek when written in Cyrillic
        {1251,
         {0x02, 0x19, 0x22, 0x23, 0x28, 0x2F, 0x3F, 0x40, 0x44, 0x50, 0x6D, 0x85, 0x0C1A, 0x1C1A, 0x281A, 0x301A,
          0x201A, 0x082C, 0x0843}},
        // The languages of western Europe, and others in the plain Latin alphabet
        {1252,
         {0x03,
          0x06,
          0x07,
          0x09,
          0x0A,
          0x0B,
          0x0C,
          0x0F,
          0x10,
          0x13,
          0x14,
          0x16,
          0x17,
          0x1D,
          0x21,
          0x2D,
          0x2E,
          0x32,
          0x34,
          0x35,
          0x36,
          0x38,
          0x3B,
          0x3C,
          0x3E,
          0x41,
          0x52,
          0x56,
          0x62,
          0x64,
          0x68,
          0x6A,
          0x6B,
          0x6C,
          0x6E,
          0x6F,
          0x70,
          0x7A,
          0x7C,
          0x7E,
          0x82,
          0x83,
          0x84,
          0x87,
          0x88,
          0x91,
          kInvariantLanguage}},
        {1253, {0x08}},                          // Greek
        {1254, {0x1F, 0x2C, 0x43}},              // Turkish, Azerbaijani, Uzbek
        {1255, {0x0D}},                          // Hebrew
        {1256, {0x01, 0x20, 0x29, 0x80, 0x8C}},  // Arabic, Urdu, Persian, Uyghur, Dari
        {1257, {0x25, 0x26, 0x27}},              // Estonian, Latvian, Lithuanian
        {1258, {0x2A}},                          // Vietnamese
    };
    for (const LanguageId key : {language, LanguageId(language & kPrimaryLanguageMask)}) {
        for (const CodePageUsers& users : kUsers) {
            if (std::ranges::count(users.languages, key) != 0) return users.code_page;
        }
    }
    return kUtf8CodePage;
}

LanguageId Resolve(LanguageId language) {
    const bool is_default = language == 0 || language == kUserDefaultLanguage || language == kSystemDefaultLanguage;
    return is_default ? UserLanguage() : language;
}

}  // namespace

LanguageId UserLanguage() {
    const auto language = static_cast<LanguageId>(uloc_getLCID(UserLocale().c_str()));
    return language != 0 ? language : kInvariantLanguage;
}

std::string LocaleName(LanguageId language) {
    language = Resolve(language);
    if (language == kInvariantLanguage) return {};
    char name[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int length = uloc_getLocaleForLCID(language, name, sizeof name, &status);
    return U_SUCCESS(status) ? std::string(name, length) : std::string();
}

int CodePageOfLanguage(LanguageId language) { return FindCodePage(Resolve(language)); }

int CodePageOfLocale(uint32_t locale) { return CodePageOfLanguage(static_cast<LanguageId>(locale)); }

int KeyboardCodePage() { return CodePageOfLanguage(UserLanguage()); }

char16_t KeyToWideChar(uint16_t key, int code_page) {
    if (key < 0x80 || key > 0xFF) return key;
    const std::u16string text = AnsiToWide(std::string(1, static_cast<char>(key)), code_page);
    // Some double-byte converters answer a lone lead byte with the control character SUB.
    return text.size() == 1 && text[0] != 0xFFFD && text[0] != 0x1A ? text[0] : key;
}

}  // namespace reelpost::unicode
