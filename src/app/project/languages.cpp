#include "app/project/languages.h"

#include "app/project/media_folder.h"
#include "app/project/settings.h"
#include "platform/base/text.h"

namespace reelpost::app {

namespace {

constexpr std::u16string_view kLanguageSetting = u"Language";

Path LanguagesFolder() { return GetExeFolder() / "languages"; }

}  // namespace

std::vector<std::u16string> InstalledLanguages() {
    std::vector<std::u16string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(LanguagesFolder(), missing)) {
        if (entry.path().extension() == ".ini") names.push_back(ToUtf16(entry.path().stem().native()));
    }
    std::ranges::sort(names, [](const auto& a, const auto& b) { return Collate(a, b) < 0; });
    return names;
}

Path LanguageFileOf(std::u16string_view language) { return LanguagesFolder() / (ToUtf8(language) + ".ini"); }

Path GetLanguageFile() {
    const Path chosen = LanguagesFolder() / ToPath(ReadRegString(kLanguageSetting, u"English.ini")).filename();
    std::error_code missing;
    return std::filesystem::is_regular_file(chosen, missing) ? chosen : LanguageFileOf(u"English");
}

void SaveLanguageChoice(const Path& file) { WriteRegString(kLanguageSetting, ToUtf16(file.filename().native())); }

LanguageTexts::LanguageTexts(const Path& file) {
    try {
        file_.emplace(ToUtf16(file.native()));
    } catch (const EStreamError&) {
        // An unreadable file must not keep the program from starting, since only the program can choose another.
    }
}

std::u16string LanguageTexts::operator()(std::u16string_view english, std::u16string_view suffix) const {
    return (file_ ? file_->ReadString(u"UITEXT", english, english) : std::u16string(english)).append(suffix);
}

}  // namespace reelpost::app
