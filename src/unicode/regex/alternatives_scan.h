#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reelpost::unicode::regex {

/// Finds where one of a few literals occurs, when each alternative of the pattern starts with one. The set of their
/// first characters holds common letters as soon as there are two or three alternatives, and every stop at one costs
/// an attempt; comparing each literal's first and last characters at sixteen positions at once stops almost only
/// where one of them is.
class AlternativesScan {
public:
    static constexpr size_t kMostLiterals = 8;

    AlternativesScan() = default;
    /// Each at least two characters long, and no more than `kMostLiterals` of them; otherwise it stays inactive.
    explicit AlternativesScan(std::vector<std::string> literals);

    bool Active() const { return !literals_.empty(); }

    /// The offset of the first place in `text` from `from` on where one of the literals starts, or `npos`.
    size_t Find(std::string_view text, size_t from) const;

private:
    bool AnyOccursAt(std::string_view text, size_t at) const;

    std::vector<std::string> literals_;
    /// The length of the longest literal, less one.
    size_t reach_ = 0;
};

}  // namespace reelpost::unicode::regex
