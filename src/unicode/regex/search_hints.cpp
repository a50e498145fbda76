#include "unicode/regex/search_hints.h"

#include <optional>

namespace reelpost::unicode::regex {

namespace {

CharSet MembersOf(Node set) {
    CharSet members;
    for (int c = 0; c < 256; ++c) members[c] = set.Op() == opBitSet ? set.BitSetHas(c) : set.SmallSetHas(c);
    return set.Op() == opSmallSetNot ? ~members : members;
}

/// Answers the characters that `node` itself can start with, and adds to `onward` the nodes that can be reached
/// from it before any character is consumed.
CharSet Visit(Node node, const Dialect& dialect, std::vector<Node>& onward) {
    CharSet set;
    switch (node.Op()) {
        case opEnd:
        case opAnyChar:
        case opAnyNotLineBreak:
        case opBackRef:
        case opBackRefNoCase:
        // The end of a loop is met only through a body that can be empty.
        case opBack:
        case opLoop:
        case opLoopLazy: return set.set();
        case opInputEnd: return set.set(0);
        case opLineEnd: return SetOf(dialect.line_separators).set(0).set(dialect.pair ? dialect.pair->head : 0);
        case opDigit: return SetOf(kDigits);
        case opNotDigit: return ~SetOf(kDigits);
        case opLiteral: return set.set(*node.Operands());
        case opLiteralNoCase: return set.set(*node.Operands()).set(dialect.Inverted(*node.Operands()));
        case opSmallSet:
        case opSmallSetNot:
        case opBitSet: return MembersOf(node);
        case opBranch:
            onward.push_back(node.Inner());
            if (node.Next().Op() == opBranch) onward.push_back(node.Next());
            break;
        case opLoopEntry:
            onward.push_back(node.Inner());
            if (node.Next().RepeatBounds().min == 0) onward.push_back(node.Next().Next());
            break;
        case opStar:
        case opStarLazy:
        case opPlus:
        case opPlusLazy:
        case opRepeat:
        case opRepeatLazy:
            onward.push_back(node.Repeated());
            if (node.RepeatBounds().min == 0) onward.push_back(node.Next());
            break;
        case opInputStart:
        case opLineStart:
        case opNothing:
        case opNoOp:
        case opWordBoundary:
        case opNotWordBoundary: onward.push_back(node.Next()); break;
        default:
            if (!IsGroupOpen(node.Op()) && !IsGroupClose(node.Op())) throw Failure{kUnknownOpcode};
            onward.push_back(node.Next());
    }
    return set;
}

CharSet BuildFirstCharSet(ByteSpan program, const Dialect& dialect) {
    CharSet set;
    std::vector<bool> visited(program.size());
    for (std::vector<Node> pending{Node::First(program)}; !pending.empty();) {
        const Node node = pending.back();
        pending.pop_back();
        auto seen = visited[node.Address() - program.data()];
        if (!seen) set |= Visit(node, dialect, pending);
        seen = true;
    }
    return set;
}

/// Following a chain passes by everything that is optional or repeated.
std::string_view LongestLiteral(Node node) {
    std::string_view longest;
    for (; node.Op() != opEnd; node = node.Next()) {
        if (node.Op() == opLiteral && node.Literal().size() >= longest.size()) longest = node.Literal();
    }
    return longest;
}

/// Exactly the characters that a simple node matches, where it matches one of a set.
std::optional<CharSet> ExactMembersOf(Node node, const Dialect& dialect) {
    CharSet set;
    switch (node.Op()) {
        case opAnyChar: return set.set();
        case opLiteral: return set.set(*node.Operands());
        case opLiteralNoCase: return set.set(*node.Operands()).set(dialect.Inverted(*node.Operands()));
        case opDigit: return SetOf(kDigits);
        case opNotDigit: return ~SetOf(kDigits);
        case opSmallSet:
        case opSmallSetNot:
        case opBitSet: return MembersOf(node);
        default: return std::nullopt;
    }
}

// A pattern such as "\w+@" would otherwise be tried at every letter of a long word, and each attempt runs to the
// word's end: a square of its length. When an attempt that starts with a greedy repeat of one class fails, an attempt
// from a later place in the same run of that class would hand the rest of the pattern a part of the same ends, where
// it failed already, so the search may go on where the run ends.
void FindRunSkip(Node first, const Dialect& dialect, SearchHints& hints) {
    if (first.Op() != opStar && first.Op() != opPlus) return;
    if (const std::optional<CharSet> members = ExactMembersOf(first.Repeated(), dialect)) {
        hints.skips_runs = true;
        hints.run_members = *members;
    }
}

bool MarksOnly(Opcode op) { return op == opNoOp || IsGroupOpen(op) || IsGroupClose(op); }

void FindRunThenLiteral(Node first, const Dialect& dialect, SearchHints& hints) {
    bool after_word_boundary = false;
    for (;;) {
        after_word_boundary |= first.Op() == opWordBoundary;
        if (first.Op() == opWordBoundary || first.Op() == opNotWordBoundary || MarksOnly(first.Op())) {
            first = first.Next();
        } else if (first.Op() == opBranch && first.Next().Op() != opBranch) {
            // A group of one alternative, as in "\b(\w+) \1".
            first = first.Inner();
        } else {
            break;
        }
    }
    if (first.Op() != opStar && first.Op() != opPlus && first.Op() != opRepeat) return;
    const std::optional<CharSet> members = ExactMembersOf(first.Repeated(), dialect);
    Node literal = first.Next();
    while (MarksOnly(literal.Op())) literal = literal.Next();
    if (!members || literal.Op() != opLiteral) return;
    const Bounds bounds = first.RepeatBounds();
    hints.run_then_literal = {*members, bounds.min, bounds.max, std::string(literal.Literal()), after_word_boundary};
}

/// The literal that each alternative of a choice starts with, or nothing when one starts otherwise.
std::vector<std::string> LeadingLiterals(Node branch) {
    std::vector<std::string> literals;
    for (;; branch = branch.Next()) {
        Node first = branch.Inner();
        while (first.Op() == opNoOp) first = first.Next();
        if (first.Op() != opLiteral) return {};
        literals.emplace_back(first.Literal());
        if (branch.Next().Op() != opBranch) return literals;
    }
}

}  // namespace

SearchHints FindSearchHints(ByteSpan program, const Dialect& dialect, bool starts_with_repeat) {
    SearchHints hints{.first_char_set = BuildFirstCharSet(program, dialect)};
    const Node branch = Node::First(program);
    if (branch.Next().Op() == opBranch) hints.leading_alternatives = LeadingLiterals(branch);
    if (branch.Next().Op() != opEnd) return hints;
    Node first = branch.Inner();
    // Modifiers such as "(?i)" leave a node that matches nothing.
    while (first.Op() == opNoOp) first = first.Next();
    hints.anchored = first.Op() == opInputStart;
    if (first.Op() == opLiteral) hints.first_char = *first.Operands();
    if (first.Op() == opLiteral || first.Op() == opLiteralNoCase) {
        hints.leading = first.Literal();
        hints.leading_no_case = first.Op() == opLiteralNoCase;
    }
    if (starts_with_repeat) hints.must_string = LongestLiteral(first);
    FindRunSkip(first, dialect, hints);
    FindRunThenLiteral(first, dialect, hints);
    return hints;
}

}  // namespace reelpost::unicode::regex
