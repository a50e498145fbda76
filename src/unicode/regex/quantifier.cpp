#include "unicode/regex/quantifier.h"

#include "unicode/regex/dialect.h"

namespace reelpost::unicode::regex {

namespace {

constexpr size_t kMaxBoundDigits = 8;

int32_t ParseBraceNumber(std::string_view digits, const Scanner& in) {
    if (digits.size() > kMaxBoundDigits) in.Fail(kBoundTooBig);
    return std::stoi(std::string(digits));
}

/// Reads from behind a "{" to behind its "}".
std::optional<Bounds> ReadBounds(Scanner& in) {
    std::string_view digits = in.TakeWhile(kDigits);
    if (digits.empty() || !in.AtOneOf(",}")) return std::nullopt;
    const int32_t min = ParseBraceNumber(digits, in);
    if (in.Accept(",")) digits = in.TakeWhile(kDigits);
    if (in.Peek() != '}') return std::nullopt;
    const int32_t max = digits.empty() ? kOpenMaximum : ParseBraceNumber(digits, in);
    if (max < min) in.Fail(kMinimumAboveMaximum);
    in.Take(1);
    return Bounds{min, max};
}

void EmitSimpleRepeat(Emitter& out, int operand, const Quantifier& quantifier) {
    if (quantifier.symbol == '*') return out.InsertNode(quantifier.lazy ? opStarLazy : opStar, operand);
    if (quantifier.symbol == '+') return out.InsertNode(quantifier.lazy ? opPlusLazy : opPlus, operand);
    out.InsertNode(quantifier.lazy ? opRepeatLazy : opRepeat, operand, quantifier.bounds);
}

void EmitComplexRepeat(Emitter& out, int entry, const Quantifier& quantifier) {
    out.InsertNode(opLoopEntry, entry);
    const int body = entry + Node::kHeaderSize;
    const int loop = out.EmitOpcode(quantifier.lazy ? opLoopLazy : opLoop);
    out.EmitInteger(quantifier.bounds.min);
    out.EmitInteger(quantifier.bounds.max);
    out.EmitInteger(body - loop);
    out.LinkTail(entry, loop);
    out.LinkTail(body, loop);
}

/// Ends the chain at `start` with an empty alternative, and answers the node inside that.
int EmitWayOut(Emitter& out, int start) {
    out.LinkTail(start, out.EmitOpcode(opBranch));
    const int nothing = out.EmitOpcode(opNothing);
    out.LinkTail(start, nothing);
    return nothing;
}

/// x? becomes (x|).
void EmitGreedyOption(Emitter& out, int start) {
    out.InsertNode(opBranch, start);
    out.LinkOperandTail(start, EmitWayOut(out, start));
}

/// x* becomes (x back|), where "back" leads to the choice again.
void EmitGreedyStar(Emitter& out, int start) {
    out.InsertNode(opBranch, start);
    const int back = out.EmitOpcode(opBack);
    out.LinkOperandTail(start, back);
    out.LinkTail(back, start);
    EmitWayOut(out, start);
}

/// x+ becomes x(back|), where "back" leads to x again.
void EmitGreedyPlus(Emitter& out, int start) {
    out.LinkTail(start, out.EmitOpcode(opBranch));
    out.LinkTail(out.EmitOpcode(opBack), start);
    EmitWayOut(out, start);
}

}  // namespace

std::optional<Quantifier> ReadQuantifier(Scanner& in) {
    Scanner ahead = in;
    const char symbol = ahead.TakeChar();
    const auto bounds = symbol == '{' ? ReadBounds(ahead) : Bounds{symbol == '+', symbol == '?' ? 1 : kOpenMaximum};
    if (!bounds) return std::nullopt;
    in = ahead;
    return Quantifier{symbol, *bounds, in.Accept("?")};
}

void EmitQuantifier(Emitter& out, int operand, bool simple, const Quantifier& quantifier) {
    if (quantifier.symbol == '?' && !quantifier.lazy) return EmitGreedyOption(out, operand);
    if (simple) return EmitSimpleRepeat(out, operand, quantifier);
    if (quantifier.symbol == '{' || quantifier.lazy) return EmitComplexRepeat(out, operand, quantifier);
    quantifier.symbol == '*' ? EmitGreedyStar(out, operand) : EmitGreedyPlus(out, operand);
}

}  // namespace reelpost::unicode::regex
