#include "unicode/regex/errors.h"

#include <utility>

namespace reelpost::unicode::regex {

std::string_view StandardErrorText(int number) {
    // Callers may compare these texts, so their spelling stays as it is. The bare numbers are never raised.
    static constexpr std::pair<int, std::string_view> kTexts[] = {
        {kNoError, "No errors"},
        {kNullArgument, "TRegex(comp): Null Argument"},
        {101, "TRegex(comp): Regexp Too Big"},
        {kTooManyGroups, "TRegex(comp): ParseReg Too Many ()"},
        {kUnclosedGroup, "TRegex(comp): ParseReg Unmatched ()"},
        {kUnopenedGroup, "TRegex(comp): ParseReg Unmatched ()"},
        {105, "TRegex(comp): ParseReg Junk On End"},
        {kOperandCouldBeEmpty, "TRegex(comp): *+ Operand Could Be Empty"},
        {kNestedQuantifier, "TRegex(comp): Nested *?+"},
        {kBadHexDigit, "TRegex(comp): Bad Hex Digit"},
        {kInvalidRange, "TRegex(comp): Invalid [] Range"},
        {kTrailingBackslashInClass, "TRegex(comp): Parse Atom Trailing \\"},
        {kNoHexCode, "TRegex(comp): No Hex Code After \\x"},
        {kHexCodeTooBig, "TRegex(comp): Hex Code After \\x Is Too Big"},
        {kUnclosedClass, "TRegex(comp): Unmatched []"},
        {114, "TRegex(comp): Internal Urp"},
        {kQuantifierFollowsNothing, "TRegex(comp): ?+*{ Follows Nothing"},
        {kTrailingBackslash, "TRegex(comp): Trailing \\"},
        {119, "TRegex(comp): RarseAtom Internal Disaster"},
        {kBoundTooBig, "TRegex(comp): BRACES Argument Too Big"},
        {kMinimumAboveMaximum, "TRegex(comp): BRACE Min Param Greater then Max"},
        {kUnclosedComment, "TRegex(comp): Unclosed (?#Comment)"},
        {126,
         "TRegex(comp): If you want take part in beta-testing BRACES '{min,max}' and non-greedy ops '*?', '+?', '?\?' "
         "for complex cases - remove '.' from {.$DEFINE ComplexBraces}"},
        {kUnknownModifier, "TRegex(comp): Urecognized Modifier"},
        {kBadPairedSeparator, "TRegex(comp): LinePairedSeparator must countain two different chars or no chars at all"},
        {kRepeatOfComplexNode, "TRegex(exec): RegRepeat Called Inappropriately"},
        {kUnknownOpcode, "TRegex(exec): MatchPrim Memory Corruption"},
        {kBrokenChain, "TRegex(exec): MatchPrim Corrupted Pointers"},
        {kNoExpression, "TRegex(exec): Not Assigned Expression Property"},
        {kCorruptProgram, "TRegex(exec): Corrupted Program"},
        {kNoInput, "TRegex(exec): No Input String Specified"},
        {kOffsetBelowOne, "TRegex(exec): Offset Must Be Greater Then 0"},
        {1007, "TRegex(exec): ExecNext Without Exec[Pos]"},
        {1008, "TRegex(exec): GetInputString Without InputString"},
        {1011, "TRegex(dump): Corrupted Opcode"},
        {kLoopStackExceeded, "TRegex(exec): Loop Stack Exceeded"},
        {kLoopWithoutEntry, "TRegex(exec): Loop Without LoopEntry !"},
        {2000, "TRegex(misc): Bad p-code imported"},
    };
    for (const auto& [known, text] : kTexts) {
        if (known == number) return text;
    }
    return "Unknown error";
}

}  // namespace reelpost::unicode::regex
