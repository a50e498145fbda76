#include "unicode/regex/alternatives_scan.h"

#include <algorithm>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace reelpost::unicode::regex {

AlternativesScan::AlternativesScan(std::vector<std::string> literals) {
    const bool usable = !literals.empty() && literals.size() <= kMostLiterals &&
                        std::ranges::all_of(literals, [](const std::string& literal) { return literal.size() >= 2; });
    if (!usable) return;
    literals_ = std::move(literals);
    for (const std::string& literal : literals_) reach_ = std::max(reach_, literal.size() - 1);
}

bool AlternativesScan::AnyOccursAt(std::string_view text, size_t at) const {
    return std::ranges::any_of(literals_,
                               [&](const std::string& literal) { return text.substr(at).starts_with(literal); });
}

size_t AlternativesScan::Find(std::string_view text, size_t from) const {
    if (!Active() || from > text.size()) return std::string_view::npos;
#if defined(__x86_64__)
    struct Ends {
        __m128i first, last;
        size_t offset;
    };
    Ends ends[kMostLiterals];
    for (size_t i = 0; i < literals_.size(); ++i) {
        const std::string& literal = literals_[i];
        ends[i] = {_mm_set1_epi8(literal.front()), _mm_set1_epi8(literal.back()), literal.size() - 1};
    }
    const auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)); };
    for (; from + reach_ + 16 <= text.size(); from += 16) {
        const __m128i starts = load(from);
        __m128i hits = _mm_setzero_si128();
        for (size_t i = 0; i < literals_.size(); ++i) {
            const __m128i at_first = _mm_cmpeq_epi8(starts, ends[i].first);
            hits =
                _mm_or_si128(hits, _mm_and_si128(at_first, _mm_cmpeq_epi8(load(from + ends[i].offset), ends[i].last)));
        }
        for (int mask = _mm_movemask_epi8(hits); mask != 0; mask &= mask - 1) {
            const size_t at = from + __builtin_ctz(mask);
            if (AnyOccursAt(text, at)) return at;
        }
    }
#endif
    for (; from < text.size(); ++from) {
        if (AnyOccursAt(text, from)) return from;
    }
    return std::string_view::npos;
}

}  // namespace reelpost::unicode::regex
