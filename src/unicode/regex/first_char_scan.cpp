#include "unicode/regex/first_char_scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace reelpost::unicode::regex {

namespace {

#if defined(__x86_64__)
[[gnu::target("ssse3")]] size_t FindWithHalves(const uint8_t* text, size_t size, size_t from, const uint8_t* lows,
                                               const uint8_t* high_lows) {
    const __m128i low_table = _mm_load_si128(reinterpret_cast<const __m128i*>(lows));
    const __m128i high_low_table = _mm_load_si128(reinterpret_cast<const __m128i*>(high_lows));
    const __m128i bit_of_high = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i nibble = _mm_set1_epi8(0x0F), seven = _mm_set1_epi8(7), zero = _mm_setzero_si128();
    for (; from + 16 <= size; from += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const __m128i low = _mm_and_si128(chars, nibble);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(chars, 4), nibble);
        const __m128i upper = _mm_cmpgt_epi8(high, seven);
        const __m128i rows = _mm_or_si128(_mm_andnot_si128(upper, _mm_shuffle_epi8(low_table, low)),
                                          _mm_and_si128(upper, _mm_shuffle_epi8(high_low_table, low)));
        const __m128i hits = _mm_and_si128(rows, _mm_shuffle_epi8(bit_of_high, high));
        if (const int mask = ~_mm_movemask_epi8(_mm_cmpeq_epi8(hits, zero)) & 0xFFFF; mask != 0)
            return from + __builtin_ctz(mask);
    }
    return from;
}
#endif

}  // namespace

FirstCharScan::FirstCharScan(const CharSet& set) {
    for (int c = 0; c < 256; ++c) {
        if (!set[c]) continue;
        members_[c] = true;
        const int high = c >> 4, low = c & 15;
        (high < 8 ? low_halves_ : high_low_halves_)[low] |= 1 << (high & 7);
    }
}

size_t FirstCharScan::FindOneByOne(std::string_view text, size_t from) const {
    for (; from < text.size(); ++from) {
        if (members_[static_cast<uint8_t>(text[from])]) return from;
    }
    return std::string_view::npos;
}

size_t FirstCharScan::Find(std::string_view text, size_t from) const {
#if defined(__x86_64__)
    static const bool has_shuffles = __builtin_cpu_supports("ssse3");
    if (has_shuffles) {
        const auto* chars = reinterpret_cast<const uint8_t*>(text.data());
        from = FindWithHalves(chars, text.size(), from, low_halves_.data(), high_low_halves_.data());
        if (from < text.size() && members_[chars[from]]) return from;
    }
#endif
    return FindOneByOne(text, from);
}

}  // namespace reelpost::unicode::regex
