#pragma once

#include <string>

#include "image/core/words/word_ids.h"

// The library's dialogs take their captions from a table of their own, not from the application's language files.

namespace reelpost::image {

enum TMsgLanguage : uint8_t {
    msSystem,  ///< Whichever the environment's locale selects.
    msEnglish,
    msItalian,
    msGerman,
    msSpanish,
    msFrench,
    msPortuguese,
    msGreek,
    msRussian,
    msDutch,
    msSwedish,
    msPolish,
    msJapanese,
    msCzech,
    msFinnish,
    msFarsi,
    msChinese,
    msChineseTraditional,
    msDanish,
    msUser,  ///< Has no words until they are set.
};

/// A word that the language lacks is given in English. Any thread may ask.
std::u16string GetLocalizedWord(TWordId word, TMsgLanguage language);

/// Nothing locks the table: set words only while no other thread reads them.
void SetLocalizedWord(TMsgLanguage language, TWordId word, std::u16string text);

/// For a POSIX locale name such as "pt_BR.UTF-8"; English for a language without words.
TMsgLanguage LanguageOfLocale(std::string_view locale);

}  // namespace reelpost::image
