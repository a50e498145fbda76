#pragma once

#include <string_view>

namespace reelpost::unicode::regex {

/// Numbers below 1000 concern the expression, and are reported with a position in it.
enum ErrorCode : int {
    kNoError = 0,
    kNullArgument = 100,
    kTooManyGroups = 102,
    kUnclosedGroup = 103,
    kUnopenedGroup = 104,
    kOperandCouldBeEmpty = 106,
    kNestedQuantifier = 107,
    kBadHexDigit = 108,
    kInvalidRange = 109,
    kTrailingBackslashInClass = 110,
    kNoHexCode = 111,
    kHexCodeTooBig = 112,
    kUnclosedClass = 113,
    kQuantifierFollowsNothing = 115,
    kTrailingBackslash = 116,
    kBoundTooBig = 122,
    kMinimumAboveMaximum = 124,
    kUnclosedComment = 125,
    kUnknownModifier = 127,
    kBadPairedSeparator = 128,

    kFirstMatchError = 1000,
    kRepeatOfComplexNode = 1000,
    kUnknownOpcode = 1001,
    kBrokenChain = 1002,
    kNoExpression = 1003,
    kCorruptProgram = 1004,
    kNoInput = 1005,
    kOffsetBelowOne = 1006,
    kBadModifierIndex = 1013,
    kLoopStackExceeded = 1014,
    kLoopWithoutEntry = 1015,
};

/// What the compiler and the matcher throw. `TRegex` turns it into an `ERegex`.
struct Failure {
    ErrorCode code;
    int position = 0;
};

std::string_view StandardErrorText(int number);

}  // namespace reelpost::unicode::regex
