#include "unicode/regex/stored_input.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace reelpost::unicode::regex {

namespace {

/// Small enough that each piece is still in the nearest cache when it has been searched for the zero, copied and
/// noted.
constexpr size_t kPiece = 16 * 1024;

#ifdef __x86_64__

/// Copies whole blocks of 64 bytes from the start, up to the block that holds a zero, and answers how far it came.
/// Notes the places of `noted` (unless 0) until there are `most_places`, and leaves in `noted_until` how far the
/// notes are complete.
template <bool kCopy>
[[gnu::target("avx2")]] size_t TakeBlocksAvx2(std::string_view from, char* to, uint8_t noted,
                                              std::vector<size_t>& places, size_t& noted_until, size_t most_places) {
    const __m256i zero = _mm256_setzero_si256(), mark = _mm256_set1_epi8(static_cast<char>(noted));
    bool noting = noted != 0;
    size_t at = 0, until = 0;
    for (; at + 64 <= from.size(); at += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from.data() + at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from.data() + at + 32));
        const __m256i zeros = _mm256_or_si256(_mm256_cmpeq_epi8(low, zero), _mm256_cmpeq_epi8(high, zero));
        if (!_mm256_testz_si256(zeros, zeros)) break;
        if constexpr (kCopy) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at + 32), high);
        }
        if (!noting) continue;
        const __m256i low_marks = _mm256_cmpeq_epi8(low, mark), high_marks = _mm256_cmpeq_epi8(high, mark);
        const __m256i marks = _mm256_or_si256(low_marks, high_marks);
        if (_mm256_testz_si256(marks, marks)) continue;
        uint64_t found = static_cast<uint32_t>(_mm256_movemask_epi8(low_marks)) |
                         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high_marks))} << 32;
        for (; found != 0 && places.size() < most_places; found &= found - 1) {
            places.push_back(at + std::countr_zero(found));
        }
        if (found != 0) {
            noting = false;
            until = at + std::countr_zero(found);
        }
    }
    noted_until = noting ? at : until;
    return at;
}
#endif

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
    const size_t start = TakeBlocks(from, copy, most_places);
    bool noting = noted != 0 && noted_until_ == start;
    size_t length = start;
    for (size_t at = start; at < from.size();) {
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

size_t StoredInput::TakeBlocks(std::string_view from, bool copy, size_t most_places) {
#ifdef __x86_64__
    if (__builtin_cpu_supports("avx2")) {
        return copy ? TakeBlocksAvx2<true>(from, text_.data(), noted_, places_, noted_until_, most_places)
                    : TakeBlocksAvx2<false>(from, text_.data(), noted_, places_, noted_until_, most_places);
    }
#endif
    return 0;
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
