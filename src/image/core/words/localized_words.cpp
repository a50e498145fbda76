#include "image/core/words/localized_words.h"

#include <array>
#include <cstdlib>
#include <map>

#include "image_word_resources.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

struct Language {
    TMsgLanguage id;
    std::string_view code;
    std::string_view resource;
};

constexpr Language kLanguages[] = {
    {msEnglish, "en", "english"},
    {msItalian, "it", "italian"},
    {msGerman, "de", "german"},
    {msSpanish, "es", "spanish"},
    {msFrench, "fr", "french"},
    {msPortuguese, "pt", "portuguese"},
    {msGreek, "el", "greek"},
    {msRussian, "ru", "russian"},
    {msDutch, "nl", "dutch"},
    {msSwedish, "sv", "swedish"},
    {msPolish, "pl", "polish"},
    {msJapanese, "ja", "japanese"},
    {msCzech, "cs", "czech"},
    {msFinnish, "fi", "finnish"},
    {msFarsi, "fa", "farsi"},
    {msChinese, "zh", "chinese"},
    {msChineseTraditional, "zh", "chinese_traditional"},
    {msDanish, "da", "danish"},
};

constexpr std::string_view kTraditionalChineseLocales[] = {"zh_TW", "zh_HK", "zh_MO"};

using WordTable = std::array<std::array<std::u16string, kWordCount>, msUser + 1>;

/// The lines of a word file, which read "name=text".
std::vector<std::pair<std::string_view, std::string_view>> ReadEntries(std::string_view resource) {
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    for (const std::string_view line : Split(AsText(kImageWordResources.Get(resource)), '\n')) {
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            entries.emplace_back(line.substr(0, equals), Trim(line.substr(equals + 1)));
    }
    return entries;
}

WordTable FillLocalizedWords() {
    std::map<std::string_view, size_t> ids;
    for (const auto& entry : ReadEntries("english")) ids.emplace(entry.first, ids.size());

    WordTable table;
    for (const Language& language : kLanguages) {
        for (const auto& [name, text] : ReadEntries(language.resource))
            table[language.id].at(ids.at(name)) = ToUtf16(text);
    }
    return table;
}

std::u16string& Entry(TMsgLanguage language, TWordId word) {
    static WordTable table = FillLocalizedWords();
    return table.at(language).at(word);
}

TMsgLanguage SystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* locale = std::getenv(variable);
        if (locale && *locale) return LanguageOfLocale(locale);
    }
    return msEnglish;
}

}  // namespace

std::u16string GetLocalizedWord(TWordId word, TMsgLanguage language) {
    const std::u16string& text = Entry(language == msSystem ? SystemLanguage() : language, word);
    return text.empty() ? Entry(msEnglish, word) : text;
}

void SetLocalizedWord(TMsgLanguage language, TWordId word, std::u16string text) {
    Entry(language, word) = std::move(text);
}

TMsgLanguage LanguageOfLocale(std::string_view locale) {
    for (const std::string_view traditional : kTraditionalChineseLocales) {
        if (locale.starts_with(traditional)) return msChineseTraditional;
    }
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    for (const Language& language : kLanguages) {
        if (language.code == code) return language.id;
    }
    return msEnglish;
}

}  // namespace reelpost::image
