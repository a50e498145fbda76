// A search that goes on from the end of each match through a long input would look for the literal that every
// match contains afresh from every start: one pass over the input for the first search, and once more for the
// matches that follow it. Whether it occurs at or after a start only depends on where it occurs last, which a
// search back from the end of the input finds once, and usually soon.

#include "unicode/regex/must_string_check.h"

#include <cstring>

#include "unicode/regex/stored_input.h"

namespace reelpost::unicode::regex {

namespace {

/// The start of the last occurrence of `literal` in `text`, or `npos`. Searches back a block at a time, and forwards
/// inside each block, so that it never takes longer than one forward search.
size_t LastOccurrence(std::string_view text, std::string_view literal) {
    constexpr size_t kBlock = 64 * 1024;
    if (literal.empty()) return text.size();
    if (literal.size() > text.size()) return std::string_view::npos;
    // Every occurrence starts at or before `last_start`.
    const size_t last_start = text.size() - literal.size();
    for (size_t end = last_start + 1; end > 0;) {
        const size_t begin = end > kBlock ? end - kBlock : 0;
        // The starts in [begin, end), each with room for the literal.
        size_t found = std::string_view::npos;
        for (size_t at = begin; at < end;) {
            const void* hit = ::memmem(text.data() + at, end - at + literal.size() - 1, literal.data(), literal.size());
            if (hit == nullptr) break;
            found = static_cast<const char*>(hit) - text.data();
            at = found + 1;
        }
        if (found != std::string_view::npos) return found;
        end = begin;
    }
    return std::string_view::npos;
}

}  // namespace

bool MustStringCheck::OccursFrom(const StoredInput& input, size_t from) {
    if (literal_.empty()) return true;
    if (input.TextNumber() != text_number_) {
        text_number_ = input.TextNumber();
        last_ = LastOccurrence(input.Text(), literal_);
    }
    return last_ != std::string_view::npos && last_ >= from;
}

}  // namespace reelpost::unicode::regex
