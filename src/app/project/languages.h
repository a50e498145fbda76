#pragma once

#include <optional>

#include "platform/base/folders.h"
#include "unicode/text/mem_ini_file.h"

namespace reelpost::app {

/// The names of the files in the folder "languages" beside the program, sorted and without their ".ini".
std::vector<std::u16string> InstalledLanguages();
Path LanguageFileOf(std::u16string_view language);

/// The file that the user chose, or English when that is gone.
Path GetLanguageFile();
void SaveLanguageChoice(const Path& file);

/// The windows' texts in one language. The English text is the key, and stands in for a missing translation.
class LanguageTexts {
public:
    explicit LanguageTexts(const Path& file = GetLanguageFile());

    std::u16string operator()(std::u16string_view english, std::u16string_view suffix = {}) const;

private:
    std::optional<unicode::TUniMemIniFile> file_;
};

}  // namespace reelpost::app
