#include "unicode/regex/stored_input.h"

#include <algorithm>
#include <atomic>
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
[[gnu::target("avx2")]] size_t TakeBlocksAvx2(std::string_view from, char* to, NoteKey noted, size_t base_place,
                                              std::vector<size_t>& places, size_t& noted_until, size_t most_places) {
    const __m256i zero = _mm256_setzero_si256(), mark = _mm256_set1_epi8(static_cast<char>(noted.first));
    const __m256i second = _mm256_set1_epi8(static_cast<char>(noted.second));
    const size_t distance = noted.distance;
    bool noting = noted.first != 0;
    size_t at = 0, until = 0;
    // Four loads at a time keep enough of the text on its way from memory; the one test of most blocks covers both
    // the zero and the noted character, which is the zero when nothing is noted.
    for (; at + 128 + distance <= from.size(); at += 128) {
        const auto* block = reinterpret_cast<const __m256i*>(from.data() + at);
        const __m256i a = _mm256_loadu_si256(block), b = _mm256_loadu_si256(block + 1);
        const __m256i c = _mm256_loadu_si256(block + 2), d = _mm256_loadu_si256(block + 3);
        const __m256i zeros = _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d)), zero);
        __m256i marks_a = _mm256_cmpeq_epi8(a, mark), marks_b = _mm256_cmpeq_epi8(b, mark);
        __m256i marks_c = _mm256_cmpeq_epi8(c, mark), marks_d = _mm256_cmpeq_epi8(d, mark);
        if (distance != 0) {
            // Loaded a second time from further on, mostly from the nearest cache.
            const auto* later = reinterpret_cast<const __m256i*>(from.data() + at + distance);
            marks_a = _mm256_and_si256(marks_a, _mm256_cmpeq_epi8(_mm256_loadu_si256(later), second));
            marks_b = _mm256_and_si256(marks_b, _mm256_cmpeq_epi8(_mm256_loadu_si256(later + 1), second));
            marks_c = _mm256_and_si256(marks_c, _mm256_cmpeq_epi8(_mm256_loadu_si256(later + 2), second));
            marks_d = _mm256_and_si256(marks_d, _mm256_cmpeq_epi8(_mm256_loadu_si256(later + 3), second));
        }
        const __m256i any =
            noting ? _mm256_or_si256(
                         _mm256_or_si256(_mm256_or_si256(marks_a, marks_b), _mm256_or_si256(marks_c, marks_d)), zeros)
                   : zeros;
        if (!_mm256_testz_si256(any, any)) {
            if (!_mm256_testz_si256(zeros, zeros)) break;
            const uint64_t low = static_cast<uint32_t>(_mm256_movemask_epi8(marks_a)) |
                                 uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(marks_b))} << 32;
            const uint64_t high = static_cast<uint32_t>(_mm256_movemask_epi8(marks_c)) |
                                  uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(marks_d))} << 32;
            for (const auto& [base, bits] : {std::pair{base_place + at, low}, std::pair{base_place + at + 64, high}}) {
                uint64_t found = bits;
                for (; found != 0 && places.size() < most_places; found &= found - 1) {
                    places.push_back(base + std::countr_zero(found));
                }
                if (found != 0 && noting) {
                    noting = false;
                    until = base + std::countr_zero(found);
                }
                if (!noting) break;
            }
        }
        if constexpr (kCopy) {
            auto* out = reinterpret_cast<__m256i*>(to + at);
            _mm256_storeu_si256(out, a);
            _mm256_storeu_si256(out + 1, b);
            _mm256_storeu_si256(out + 2, c);
            _mm256_storeu_si256(out + 3, d);
        }
    }
    noted_until = noting ? base_place + at : until;
    return at;
}
#endif

}  // namespace

void StoredInput::Assign(std::string_view text, NoteKey noted) {
    // The text may be part of the shared one, which is let go only once it has been copied.
    const std::shared_ptr<const std::string> before = std::move(shared_);
    // A much shorter text gives back the memory of a long one; one of the same length reuses it.
    if (text.size() < own_.capacity() / 2) std::string().swap(own_);
    own_.resize(text.size());
    Take(text, own_.data(), noted);
    own_.resize(length_);
}

void StoredInput::Assign(std::string&& text, NoteKey noted) {
    shared_.reset();
    own_ = std::move(text);
    Take(own_, nullptr, noted);
}

void StoredInput::Take(std::string_view from, char* to, NoteKey noted) {
    static std::atomic<uint64_t> last_number = 0;
    text_number_ = ++last_number;
    noted_ = noted;
    next_place_ = 0;
    // Where the character is common, the next one is soon found in the text itself.
    const size_t most_places = from.size() / 1024 + 64;
    Piece taken;
    if (!TakeSplit(from, to, noted, most_places, taken))
        taken = TakePiece(from, 0, from.size(), to, noted, most_places);
    places_ = std::move(taken.places);
    noted_until_ = taken.noted_until;
    length_ = taken.length;
}

StoredInput::Piece StoredInput::TakePiece(std::string_view text, size_t begin, size_t end, char* to, NoteKey noted,
                                          size_t most_places) {
    Piece piece{.length = begin, .noted_until = begin};
    const char* from = text.data();
    size_t start = begin;
#ifdef __x86_64__
    if (__builtin_cpu_supports("avx2")) {
        const std::string_view part = text.substr(begin, end - begin);
        char* part_to = to != nullptr ? to + begin : nullptr;
        start += to != nullptr
                     ? TakeBlocksAvx2<true>(part, part_to, noted, begin, piece.places, piece.noted_until, most_places)
                     : TakeBlocksAvx2<false>(part, part_to, noted, begin, piece.places, piece.noted_until, most_places);
    }
#endif
    bool noting = noted.first != 0 && piece.noted_until == start;
    piece.length = start;
    for (size_t at = start; at < end;) {
        size_t count = std::min(kPiece, end - at);
        const void* zero = std::memchr(from + at, 0, count);
        if (zero != nullptr) count = static_cast<const char*>(zero) - (from + at);
        if (to != nullptr) std::memcpy(to + at, from + at, count);
        if (noting) noting = Note(text, at, at + count, noted, most_places, piece);
        at += count;
        piece.length = at;
        if (zero != nullptr) {
            piece.ended = true;
            break;
        }
    }
    return piece;
}

bool StoredInput::Note(std::string_view text, size_t from, size_t to, NoteKey noted, size_t most, Piece& piece) {
    for (const void* found; (found = std::memchr(text.data() + from, noted.first, to - from)) != nullptr;) {
        const size_t place = static_cast<const char*>(found) - text.data();
        from = place + 1;
        // A place too near the end for the second character cannot start what is looked for.
        if (noted.distance != 0 && (place + noted.distance >= text.size() ||
                                    static_cast<uint8_t>(text[place + noted.distance]) != noted.second))
            continue;
        if (piece.places.size() == most) {
            piece.noted_until = place;
            return false;
        }
        piece.places.push_back(place);
    }
    piece.noted_until = to;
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
        // The places are far apart, and the text was likely brought in by another core: asking for the text at
        // the places a few searches ahead hides the wait for it.
        constexpr ptrdiff_t kAhead = 4;
        if (end - place > kAhead) __builtin_prefetch(Text().data() + place[kAhead]);
        if (place != end) return *place;
        from = noted_until_;
    }
    return noted_.first == 0 ? std::string_view::npos : Text().find(static_cast<char>(noted_.first), from);
}

}  // namespace reelpost::unicode::regex
