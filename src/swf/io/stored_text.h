#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reelpost::swf {

/// Players of earlier versions read a movie's strings in the system's code page, taken here as Windows-1252.
constexpr uint8_t kFirstUtf8Version = 6;

bool IsAscii(std::string_view text);

/// Text in the system code page, as a movie of `version` stores it. A character that Windows-1252 lacks is stored
/// as "?", and the text is named in a warning. Bytes that are no text in the system code page stay as they are, and
/// so does all of it for a version of 0, which is not known.
std::string StoredText(std::string_view text, int version);

/// While it lives, the strings that objects write on this thread are text, and are stored as a movie of `version`
/// reads them; outside of it, they are the bytes to store.
class StoredTextScope {
public:
    explicit StoredTextScope(int version);
    StoredTextScope(const StoredTextScope&) = delete;
    StoredTextScope& operator=(const StoredTextScope&) = delete;
    ~StoredTextScope();

private:
    int previous_;
};

/// A string as the objects being written store it.
std::string StringToStore(std::string_view text);

}  // namespace reelpost::swf
