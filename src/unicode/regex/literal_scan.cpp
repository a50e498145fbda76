#include "unicode/regex/literal_scan.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace reelpost::unicode::regex {

LiteralScan::LiteralScan(std::string_view literal, bool ignore_case, const Dialect& dialect)
    : literal_(literal), others_(literal) {
    if (ignore_case) {
        for (char& c : others_) c = static_cast<char>(dialect.Inverted(static_cast<uint8_t>(c)));
    }
}

bool LiteralScan::OccursAt(const char* text) const {
    for (size_t i = 0; i < literal_.size(); ++i) {
        if (text[i] != literal_[i] && text[i] != others_[i]) return false;
    }
    return true;
}

size_t LiteralScan::Find(std::string_view text, size_t from) const {
    const size_t last = literal_.size() - 1;
    if (from > text.size() || text.size() - from <= last) return std::string_view::npos;
#if defined(__x86_64__)
    const auto broadcast = [](char c) { return _mm_set1_epi8(c); };
    const __m128i first = broadcast(literal_[0]), first_other = broadcast(others_[0]);
    const __m128i final = broadcast(literal_[last]), final_other = broadcast(others_[last]);
    const auto matches = [](__m128i chars, __m128i one, __m128i other) {
        return _mm_or_si128(_mm_cmpeq_epi8(chars, one), _mm_cmpeq_epi8(chars, other));
    };
    for (; from + last + 16 <= text.size(); from += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from + last));
        for (int mask = _mm_movemask_epi8(
                 _mm_and_si128(matches(starts, first, first_other), matches(ends, final, final_other)));
             mask != 0; mask &= mask - 1) {
            const size_t at = from + __builtin_ctz(mask);
            if (OccursAt(text.data() + at)) return at;
        }
    }
#endif
    for (; from + last < text.size(); ++from) {
        if (OccursAt(text.data() + from)) return from;
    }
    return std::string_view::npos;
}

}  // namespace reelpost::unicode::regex
