#include "unicode/text/synced_string.h"

#include "platform/base/text.h"
#include "unicode/text/encodings.h"

namespace reelpost::unicode {

const std::u16string& SyncedWideString(std::u16string& wide, std::string_view ansi) {
    if (WideToAnsi(wide) != ansi) wide = AnsiToWide(ansi);
    return wide;
}

void SetSyncedWideString(std::u16string value, std::u16string& wide, std::string_view ansi,
                         const std::function<void(const std::string&)>& set_ansi) {
    if (value == SyncedWideString(wide, ansi)) return;
    const std::string narrowed = WideToAnsi(value);
    if (narrowed == ansi && Collate(AnsiToWide(narrowed), value, LetterCase::kRespect) != 0) set_ansi("");
    wide = std::move(value);
    set_ansi(narrowed);
}

}  // namespace reelpost::unicode
