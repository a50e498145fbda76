#include <cstdlib>
#include <memory>

#include "unicode/regex/matcher.h"

// The data is a byte of modifiers, the expression, a zero, and the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::unicode::regex;
    if (size == 0) return 0;
    Dialect dialect;
    dialect.modifiers = Modifiers::FromBits(data[0] & 0x3F);
    if (data[0] & 0x40) dialect.line_separators.clear();
    if (data[0] & 0x80) dialect.pair.reset();
    const std::string rest = std::string(reelpost::AsText({data + 1, size - 1})) + '\0';
    const std::string expression = rest.c_str();
    const std::string_view input = rest.c_str() + expression.size() + 1;

    // Some expressions take exponential time by their nature; those are not findings.
    constexpr MatchLimits kLimits{.depth = 10'000, .backtracks = 10'000};
    try {
        Program program = CompileExpression(expression, dialect);
        StoredInput noted, plain;
        noted.Assign(std::make_shared<const std::string>(input), NoteKeyFor(program.hints));
        plain.Assign(input, 0);
        const auto found = Matcher(program, dialect, kLimits).Search(noted, 0);
        program.hints = {.first_char_set = CharSet().set()};
        if (found != Matcher(program, dialect, kLimits).Search(plain, 0)) std::abort();
    } catch (const Failure& failure) {
        if (failure.code >= kFirstMatchError && failure.code != kLoopStackExceeded) std::abort();
    }
    return 0;
}
