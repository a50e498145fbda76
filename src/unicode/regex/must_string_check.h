#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reelpost::unicode::regex {

class StoredInput;

/// Answers whether a literal that every match contains occurs in a stored input at or after a position, by where
/// it occurs last, which is found once for each input.
class MustStringCheck {
public:
    explicit MustStringCheck(std::string literal) : literal_(std::move(literal)) {}

    bool OccursFrom(const StoredInput& input, size_t from);

private:
    std::string literal_;
    /// The input that `last_` was found in, by the number that its text was given when stored.
    uint64_t text_number_ = 0;
    /// Where the literal starts last in it, or `npos`.
    size_t last_ = std::string_view::npos;
};

}  // namespace reelpost::unicode::regex
