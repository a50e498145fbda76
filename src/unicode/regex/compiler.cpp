#include "unicode/regex/compiler.h"

#include "platform/base/text.h"
#include "unicode/regex/char_class.h"
#include "unicode/regex/quantifier.h"

namespace reelpost::unicode::regex {

namespace {

constexpr std::string_view kMetacharacters = "^$.[()|?+*\\{";
constexpr std::string_view kWhiteSpace = " \t\n\r";

/// A compiled construct: its first node, and what is known about it.
struct Fragment {
    int node;
    /// Passes for never matching the empty string. `{0,n}` and back references do, although they can.
    bool has_width = false;
    bool simple = false;
    bool starts_with_repeat = false;
};

Fragment Simple(int node) { return {.node = node, .has_width = true, .simple = true}; }

/// Applies a text such as "im-s". False when it holds anything else.
bool ParseModifiers(std::string_view text, Modifiers& modifiers) {
    bool on = true;
    for (const char letter : LowerCase(text)) {
        if (letter == '-') {
            on = false;
        } else if (const size_t index = kModifierLetters.find(letter); index != kModifierLetters.npos) {
            modifiers.Set(static_cast<Modifier>(index), on);
        } else {
            return false;
        }
    }
    return true;
}

/// One pass of recursive descent over an expression. It recurses only into groups, whose number is limited.
class Parser {
public:
    Parser(std::string_view expression, const Dialect& dialect, Emitter& out)
        : in_(expression), out_(out), dialect_(dialect), modifiers_(dialect.modifiers) {}

    Fragment ParseExpression() {
        out_.EmitByte(kProgramMagic);
        const Fragment whole = ParseReg(out_.Size(), opEnd);
        if (!in_.AtEnd()) in_.Fail(kUnopenedGroup);
        return whole;
    }

private:
    /// Adds alternatives to the chain that starts at `first`, and makes each of them lead to a closing node.
    Fragment ParseReg(int first, Opcode closing) {
        Fragment result{.node = first, .has_width = true};
        int previous = first;
        do {
            const Fragment branch = ReadBranch();
            if (branch.node != first) out_.LinkTail(previous, branch.node);
            previous = branch.node;
            result.has_width &= branch.has_width;
            result.starts_with_repeat |= branch.starts_with_repeat;
        } while (in_.Accept("|"));
        const int end = out_.EmitOpcode(closing);
        out_.LinkTail(previous, end);
        out_.LinkAlternatives(first, end);
        return result;
    }

    Fragment ReadBranch() {
        Fragment branch{out_.EmitOpcode(opBranch)};
        std::optional<int> previous;
        while (!in_.AtEnd() && !in_.AtOneOf("|)")) {
            const Fragment piece = ReadPiece();
            branch.has_width |= piece.has_width;
            if (previous) {
                out_.LinkTail(*previous, piece.node);
            } else {
                branch.starts_with_repeat = piece.starts_with_repeat;
            }
            previous = piece.node;
        }
        if (!previous) out_.EmitOpcode(opNothing);
        return branch;
    }

    /// An atom with any quantifier.
    Fragment ReadPiece() {
        const Fragment atom = ReadAtom();
        if (!in_.AtOneOf(kQuantifierStarts)) return atom;
        if (!atom.has_width && in_.Peek() != '?') in_.Fail(kOperandCouldBeEmpty);
        std::optional<Quantifier> quantifier = ReadQuantifier(in_);
        if (!quantifier) return atom;
        if (in_.AtOneOf(kQuantifierStarts)) in_.Fail(kNestedQuantifier);
        quantifier->lazy |= !modifiers_.Has(Modifier::kGreedy);
        EmitQuantifier(out_, atom.node, atom.simple, *quantifier);
        const bool repeats = quantifier->symbol != '?' && quantifier->bounds.max > 0;
        return {.node = atom.node, .has_width = repeats && quantifier->symbol != '*', .starts_with_repeat = repeats};
    }

    Fragment ReadAtom() {
        if (in_.Accept("^")) return {out_.EmitOpcode(InLines() ? opLineStart : opInputStart)};
        if (in_.Accept("$")) return {out_.EmitOpcode(InLines() ? opLineEnd : opInputEnd)};
        if (in_.Accept(".")) return EmitDot();
        if (in_.Accept("(?#")) return ReadComment();
        if (in_.Accept("(?")) return ReadModifiers();
        if (in_.Accept("(")) return ReadGroup();
        if (in_.Accept("[")) return Simple(EmitClass(out_, ReadClass(in_, dialect_, modifiers_)));
        if (in_.Accept("\\")) return ReadEscape();
        if (in_.Accept("*") || in_.Accept("+") || in_.Accept("?")) in_.Fail(kQuantifierFollowsNothing);
        if (Extended() && SkipLayout()) return {out_.EmitOpcode(opNoOp)};
        return ReadLiteral();
    }

    Fragment EmitDot() {
        if (modifiers_.Has(Modifier::kDotMatchesAll)) return Simple(out_.EmitOpcode(opAnyChar));
        return {.node = out_.EmitOpcode(opAnyNotLineBreak), .has_width = true};
    }

    Fragment ReadComment() {
        in_.TakeUntil(")");
        if (!in_.Accept(")")) in_.Fail(kUnclosedComment);
        return {out_.EmitOpcode(opNoOp)};
    }

    Fragment ReadModifiers() {
        if (!ParseModifiers(in_.TakeUntil(")"), modifiers_) || !in_.Accept(")")) in_.Fail(kUnknownModifier);
        return {out_.EmitOpcode(opNoOp)};
    }

    Fragment ReadGroup() {
        if (groups_ == kMaxGroups) in_.Fail(kTooManyGroups);
        const int number = ++groups_;
        const Modifiers outside = modifiers_;
        const Fragment group = ParseReg(out_.EmitOpcode(Opcode(opOpen + number)), Opcode(opClose + number));
        if (!in_.Accept(")")) in_.Fail(kUnclosedGroup);
        modifiers_ = outside;
        return group;
    }

    Fragment ReadEscape() {
        if (in_.AtEnd()) in_.Fail(kTrailingBackslash);
        if (in_.AtOneOf("123456789")) {
            const int node = out_.EmitOpcode(IgnoresCase() ? opBackRefNoCase : opBackRef);
            out_.EmitByte(in_.TakeChar() - '0');
            return Simple(node);
        }
        if (in_.Accept("A")) return {out_.EmitOpcode(opInputStart)};
        if (in_.Accept("Z")) return {out_.EmitOpcode(opInputEnd)};
        if (in_.Accept("b")) return {out_.EmitOpcode(opWordBoundary)};
        if (in_.Accept("B")) return {out_.EmitOpcode(opNotWordBoundary)};
        if (in_.Accept("d")) return Simple(out_.EmitOpcode(opDigit));
        if (in_.Accept("D")) return Simple(out_.EmitOpcode(opNotDigit));
        if (in_.AtOneOf("sS"))
            return Simple(EmitClass(out_, {SetOf(dialect_.space_characters), in_.TakeChar() == 'S'}));
        if (in_.AtOneOf("wW")) return Simple(EmitClass(out_, {SetOf(dialect_.word_characters), in_.TakeChar() == 'W'}));
        return Simple(EmitLiteral(std::string(1, in_.UnescapeChar())));
    }

    /// Steps over white space or one comment, if there is any.
    bool SkipLayout() {
        if (!in_.Accept("#")) return !in_.TakeWhile(kWhiteSpace).empty();
        in_.TakeUntil("\r\n");
        in_.TakeWhile("\r\n");
        return true;
    }

    Fragment ReadLiteral() {
        // The first character is taken whatever it is: it may be a "{" that starts no quantifier.
        std::string_view run = in_.Rest().substr(0, in_.Rest().find_first_of(kMetacharacters, 1));
        // A quantifier applies to one character, which therefore gets a node of its own.
        if (run.size() > 1 && in_.AtOneOf(kQuantifierStarts, run.size())) run.remove_suffix(1);
        std::string text(in_.Take(Extended() ? std::min(run.find('#'), run.size()) : run.size()));
        if (Extended()) std::erase_if(text, [](char c) { return kWhiteSpace.find(c) != kWhiteSpace.npos; });
        return {.node = EmitLiteral(text), .has_width = true, .simple = run.size() == 1};
    }

    int EmitLiteral(std::string_view text) {
        const int node = out_.EmitOpcode(IgnoresCase() ? opLiteralNoCase : opLiteral);
        for (const char c : text) out_.EmitByte(c);
        out_.EmitByte(0);
        return node;
    }

    bool IgnoresCase() const { return modifiers_.Has(Modifier::kIgnoreCase); }
    bool Extended() const { return modifiers_.Has(Modifier::kExtended); }
    bool InLines() const {
        return modifiers_.Has(Modifier::kMultiLine) && (!dialect_.line_separators.empty() || dialect_.pair);
    }

    Scanner in_;
    Emitter& out_;
    const Dialect& dialect_;
    /// Those in force at the scanner's position.
    Modifiers modifiers_;
    int groups_ = 0;
};

}  // namespace

Program CompileExpression(std::string_view expression, const Dialect& dialect) {
    if (expression.empty()) throw Failure{kNullArgument};
    Emitter sizing;
    Parser(expression, dialect, sizing).ParseExpression();

    Program program{Bytes(sizing.Size())};
    Emitter writing(program.code);
    const Fragment whole = Parser(expression, dialect, writing).ParseExpression();
    program.hints = FindSearchHints(program.code, dialect, whole.starts_with_repeat);
    return program;
}

}  // namespace reelpost::unicode::regex
