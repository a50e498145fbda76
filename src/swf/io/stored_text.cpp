#include "swf/io/stored_text.h"

#include "platform/base/code_page.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"

namespace reelpost::swf {

namespace {

/// The version whose strings are being written from text, 0 while they are bytes.
thread_local int text_version = 0;

}  // namespace

bool IsAscii(std::string_view text) {
    return std::ranges::all_of(text, [](uint8_t c) { return c < 0x80; });
}

std::string StoredText(std::string_view text, int version) {
    if (version == 0 || version >= kFirstUtf8Version || IsAscii(text) || !IsValidUtf8(text)) return std::string(text);
    const std::u16string wide = ToUtf16(text);
    std::string stored = EncodeCodePage(wide, kWindows1252);
    if (DecodeCodePage(stored, kWindows1252) != wide)
        Warn("A movie of version " + std::to_string(version) + " stores its strings in Windows-1252, which lacks " +
             "characters of \"" + std::string(text) + "\": they become \"?\"");
    return stored;
}

StoredTextScope::StoredTextScope(int version) : previous_(text_version) { text_version = version; }

StoredTextScope::~StoredTextScope() { text_version = previous_; }

std::string StringToStore(std::string_view text) {
    return text_version == 0 ? std::string(text) : StoredText(text, text_version);
}

}  // namespace reelpost::swf
