#pragma once

#include <cstdint>

#include "unicode/regex/errors.h"

namespace reelpost::unicode::regex {

/// The compiler's position in an expression. Past the end it reads zeros.
class Scanner {
public:
    explicit Scanner(std::string_view expression) : text_(expression) {}

    bool AtEnd() const { return position_ >= text_.size(); }
    std::string_view Rest() const { return text_.substr(position_); }
    uint8_t Peek(size_t ahead = 0) const { return position_ + ahead < text_.size() ? text_[position_ + ahead] : 0; }
    bool AtOneOf(std::string_view characters, size_t ahead = 0) const {
        return characters.find(Peek(ahead)) != characters.npos;
    }

    /// Takes what is left when that is less than `count`.
    std::string_view Take(size_t count) {
        const std::string_view taken = text_.substr(position_, count);
        position_ += taken.size();
        return taken;
    }
    uint8_t TakeChar() { return Take(1).front(); }
    std::string_view TakeWhile(std::string_view characters) { return Take(Rest().find_first_not_of(characters)); }
    std::string_view TakeUntil(std::string_view characters) { return Take(Rest().find_first_of(characters)); }
    /// Steps over `expected` if it comes next.
    bool Accept(std::string_view expected) { return Rest().starts_with(expected) && !Take(expected.size()).empty(); }

    /// Takes what follows a backslash, and answers the character that it stands for.
    uint8_t UnescapeChar();

    [[noreturn]] void Fail(ErrorCode code) const { throw Failure{code, static_cast<int>(position_)}; }

private:
    uint8_t TakeHexCode();
    int TakeHexDigit();

    std::string_view text_;
    size_t position_ = 0;
};

}  // namespace reelpost::unicode::regex
