#pragma once

#include <array>

#include "unicode/regex/dialect.h"

namespace reelpost::unicode::regex {

/// An offset into the input.
using Position = ptrdiff_t;
constexpr Position kNowhere = -1;

/// The input of a search, and what the dialect makes of its characters.
class Subject {
public:
    explicit Subject(const Dialect& dialect)
        : words_(SetOf(dialect.word_characters).reset(0)),
          separators_(SetOf(dialect.line_separators)),
          pair_(dialect.pair) {
        for (int c = 0; c < 256; ++c) inverted_[c] = dialect.Inverted(c);
    }

    /// The input holds no zero byte, a zero follows it, and it must outlive the search.
    void SetInput(std::string_view input) { text_ = input; }

    std::string_view Text() const { return text_; }
    Position End() const { return text_.size(); }
    /// 0 at the end, and only there.
    uint8_t operator[](Position at) const { return text_.data()[at]; }

    bool HasIgnoringCase(Position at, uint8_t c) const { return (*this)[at] == c || (*this)[at] == inverted_[c]; }

    bool IsWordBoundary(Position at) const { return (at > 0 && words_[(*this)[at - 1]]) != words_[(*this)[at]]; }
    bool IsLineBreak(Position at) const { return separators_[(*this)[at]] || IsPair(at); }
    bool IsLineStart(Position at) const {
        return at == 0 || IsPair(at - 2) || (!IsPair(at - 1) && separators_[(*this)[at - 1]]);
    }
    bool IsLineEnd(Position at) const {
        return at == End() || IsPair(at) || (!IsPair(at - 1) && separators_[(*this)[at]]);
    }

private:
    bool IsPair(Position at) const {
        return pair_ && at >= 0 && at < End() && (*this)[at] == pair_->head && (*this)[at + 1] == pair_->tail;
    }

    std::string_view text_;
    CharSet words_;
    CharSet separators_;
    std::optional<SeparatorPair> pair_;
    std::array<uint8_t, 256> inverted_;
};

}  // namespace reelpost::unicode::regex
