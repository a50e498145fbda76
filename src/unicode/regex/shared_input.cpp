// A search's input must stay as it was for as long as later searches go on in it, which is why it is copied. A
// caller that keeps its text in a shared, unchanging string gives that promise already: the search reads the text
// where it stands, and copying ten megabytes would cost more than finding a word in them.

#include "unicode/regex/stored_input.h"

#include <utility>

namespace reelpost::unicode::regex {

void StoredInput::Assign(std::shared_ptr<const std::string> text, NoteKey noted) {
    if (!text) return Assign(std::string_view(), noted);
    // The old text is let go last, in case the new one is a part of it.
    const std::shared_ptr<const std::string> before = std::exchange(shared_, std::move(text));
    // The memory of a copy is given back; a later copy of the same length would have reused it.
    std::string().swap(own_);
    Take(*shared_, nullptr, noted);
}

}  // namespace reelpost::unicode::regex
