#include "unicode/regex/literal_scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace reelpost::unicode::regex {

namespace {

#if defined(__x86_64__)
/// Thirty-two positions at a time, where the processor has the wider vectors. Answers where it stopped: at a place
/// where the literal's two characters are both found, if `OccursAt` confirms one, or where fewer than 32 positions
/// with room for the literal remain.
template <typename Confirm>
[[gnu::target("avx2")]] size_t FindWide(std::string_view text, size_t from, size_t last, const char ends[4],
                                        bool& found, Confirm confirm) {
    const __m256i first = _mm256_set1_epi8(ends[0]), first_other = _mm256_set1_epi8(ends[1]);
    const __m256i final = _mm256_set1_epi8(ends[2]), final_other = _mm256_set1_epi8(ends[3]);
    for (; from + last + 32 <= text.size(); from += 32) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + from));
        const __m256i finals = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + from + last));
        const __m256i at_start =
            _mm256_or_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(starts, first_other));
        const __m256i at_end =
            _mm256_or_si256(_mm256_cmpeq_epi8(finals, final), _mm256_cmpeq_epi8(finals, final_other));
        for (uint32_t mask = _mm256_movemask_epi8(_mm256_and_si256(at_start, at_end)); mask != 0; mask &= mask - 1) {
            const size_t at = from + __builtin_ctz(mask);
            if (confirm(at)) {
                found = true;
                return at;
            }
        }
    }
    return from;
}
#endif

}  // namespace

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
    static const bool has_wide_vectors = __builtin_cpu_supports("avx2");
    if (has_wide_vectors) {
        const char ends[4] = {literal_[0], others_[0], literal_[last], others_[last]};
        bool found = false;
        from = FindWide(text, from, last, ends, found, [&](size_t at) { return OccursAt(text.data() + at); });
        if (found) return from;
    }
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
