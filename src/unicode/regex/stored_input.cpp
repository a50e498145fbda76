#include "unicode/regex/stored_input.h"

#include <algorithm>
#include <cstring>

namespace reelpost::unicode::regex {

namespace {

/// Small enough that each piece is still in the nearest cache when it has been searched for the zero, copied and
/// noted.
constexpr size_t kPiece = 16 * 1024;

}  // namespace

void StoredInput::Assign(std::string_view text, uint8_t noted) {
    // A much shorter text gives back the memory of a long one; one of the same length reuses it.
    if (text.size() < text_.capacity() / 2) std::string().swap(text_);
    text_.resize(text.size());
    Take(text, noted);
}

void StoredInput::Assign(std::string&& text, uint8_t noted) {
    text_ = std::move(text);
    Take(text_, noted);
}

void StoredInput::Take(std::string_view from, uint8_t noted) {
    const bool copy = from.data() != text_.data();
    noted_ = noted;
    places_.clear();
    noted_until_ = 0;
    next_place_ = 0;
    // Where the character is common, the next one is soon found in the text itself.
    const size_t most_places = from.size() / 1024 + 64;
    bool noting = noted != 0;
    size_t length = 0;
    for (size_t at = 0; at < from.size();) {
        size_t count = std::min(kPiece, from.size() - at);
        const void* zero = std::memchr(from.data() + at, 0, count);
        if (zero != nullptr) count = static_cast<const char*>(zero) - (from.data() + at);
        if (copy) std::memcpy(text_.data() + at, from.data() + at, count);
        if (noting) noting = Note(at, at + count, most_places);
        at += count;
        length = at;
        if (zero != nullptr) break;
    }
    text_.resize(length);
}

bool StoredInput::Note(size_t from, size_t to, size_t most) {
    const char* data = text_.data();
    for (const void* found; (found = std::memchr(data + from, noted_, to - from)) != nullptr;) {
        const size_t place = static_cast<const char*>(found) - data;
        if (places_.size() == most) {
            noted_until_ = place;
            return false;
        }
        places_.push_back(place);
        from = place + 1;
    }
    noted_until_ = to;
    return true;
}

size_t StoredInput::FindNoted(size_t from) const {
    if (from < noted_until_) {
        // Searches mostly move forwards, from just behind the place that was found last.
        const auto end = places_.end();
        auto place = places_.begin();
        if (next_place_ <= places_.size() && (next_place_ == 0 || places_[next_place_ - 1] < from)) {
            place += next_place_;
        }
        for (int step = 0; step < 8 && place != end && *place < from; ++step) ++place;
        if (place != end && *place < from) place = std::lower_bound(place, end, from);
        next_place_ = place - places_.begin();
        if (place != end) return *place;
        from = noted_until_;
    }
    return noted_ == 0 ? std::string_view::npos : text_.find(static_cast<char>(noted_), from);
}

}  // namespace reelpost::unicode::regex
