#include "unicode/regex/scanner.h"

#include <charconv>

namespace reelpost::unicode::regex {

uint8_t Scanner::UnescapeChar() {
    switch (const uint8_t c = TakeChar()) {
        case 'a': return '\a';
        case 'e': return 27;
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'x': return TakeHexCode();
        default: return c;
    }
}

uint8_t Scanner::TakeHexCode() {
    if (!Accept("{")) {
        const int high = TakeHexDigit();
        return high * 16 + TakeHexDigit();
    }
    int code = 0;
    while (!Accept("}")) {
        if (!AtEnd() && code >= 16) Fail(kHexCodeTooBig);
        code = code * 16 + TakeHexDigit();
    }
    return code;
}

int Scanner::TakeHexDigit() {
    if (AtEnd()) Fail(kNoHexCode);
    const char* digit = Rest().data();
    uint8_t value = 0;
    if (std::from_chars(digit, digit + 1, value, 16).ec != std::errc()) Fail(kBadHexDigit);
    Take(1);
    return value;
}

}  // namespace reelpost::unicode::regex
