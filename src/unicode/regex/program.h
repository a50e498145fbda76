#pragma once

#include <limits>

#include "platform/base/bytes.h"
#include "unicode/regex/errors.h"

namespace reelpost::unicode::regex {

// A program is the magic byte and then nodes. A node is an opcode, the signed 32-bit distance to the node that
// follows it in sequence (0 for none), and the operands named here.

constexpr uint8_t kProgramMagic = 216;
constexpr int kMaxGroups = 14;
/// The stored maximum of a quantifier that has none.
constexpr int32_t kOpenMaximum = std::numeric_limits<int32_t>::max() - 1;

enum Opcode : uint8_t {
    opEnd = 0,
    opInputStart = 1,
    opInputEnd = 2,
    opAnyChar = 3,
    opBranch = 6,   ///< The first node of one alternative. Consecutive branches are tried in turn.
    opBack = 7,     ///< Leads back into a greedy "*" or "+". The branch that leaves that loop is stored behind it.
    opLiteral = 8,  ///< The characters and a zero.
    opNothing = 9,
    opStar = 10,  ///< A simple node.
    opPlus = 11,  ///< A simple node.
    opDigit = 12,
    opNotDigit = 13,
    opRepeat = 18,  ///< Minimum, maximum, a simple node.
    opNoOp = 19,
    opLiteralNoCase = 20,
    opLoopEntry = 23,  ///< The first node of a counted loop's body.
    opLoop = 24,       ///< Minimum, maximum, the distance back to the body.
    opSmallSet = 25,   ///< Three members.
    opSmallSetNot = 26,
    opBitSet = 27,   ///< 32 bytes, lowest bit first.
    opBackRef = 28,  ///< The group's number.
    opBackRefNoCase = 29,
    opStarLazy = 30,
    opPlusLazy = 31,
    opRepeatLazy = 32,
    opLoopLazy = 33,
    opLineStart = 34,
    opLineEnd = 35,
    opAnyNotLineBreak = 36,
    opWordBoundary = 37,
    opNotWordBoundary = 38,
    opOpen = 39,   ///< Plus the group's number.
    opClose = 54,  ///< Plus the group's number.
};

constexpr bool IsGroupOpen(Opcode op) { return op > opOpen && op <= opOpen + kMaxGroups; }
constexpr bool IsGroupClose(Opcode op) { return op > opClose && op <= opClose + kMaxGroups; }

struct Bounds {
    int32_t min;
    int32_t max;
};

/// A view of one node inside a program.
class Node {
public:
    static constexpr int kHeaderSize = 5;
    static constexpr int kBoundsSize = 8;
    static constexpr int kSmallSetSize = 3;

    explicit Node(const uint8_t* address) : address_(address) {}
    static Node First(ByteSpan program) { return Node(program.data() + 1); }

    const uint8_t* Address() const { return address_; }
    Opcode Op() const { return static_cast<Opcode>(*address_); }
    const uint8_t* Operands() const { return address_ + kHeaderSize; }

    int32_t NextOffset() const { return Load<int32_t>(address_ + 1); }
    Node Next() const {
        if (NextOffset() == 0) throw Failure{kBrokenChain};
        return Node(address_ + NextOffset());
    }
    /// The node stored right behind this one's header.
    Node Inner() const { return Node(Operands()); }

    std::string_view Literal() const { return reinterpret_cast<const char*>(Operands()); }
    bool SmallSetHas(uint8_t c) const { return c == Operands()[0] || c == Operands()[1] || c == Operands()[2]; }
    bool BitSetHas(uint8_t c) const { return (Operands()[c / 8] >> c % 8 & 1) != 0; }

    /// For the repeats of a simple node, and for counted loops.
    Bounds RepeatBounds() const {
        if (!IsStarOrPlus()) return {Load<int32_t>(Operands()), Load<int32_t>(Operands() + 4)};
        return {Op() == opPlus || Op() == opPlusLazy, std::numeric_limits<int32_t>::max()};
    }
    Node Repeated() const { return Node(Operands() + (IsStarOrPlus() ? 0 : kBoundsSize)); }
    Node LoopBody() const { return Node(address_ + Load<int32_t>(Operands() + kBoundsSize)); }

private:
    bool IsStarOrPlus() const { return Op() == opStar || Op() == opPlus || Op() == opStarLazy || Op() == opPlusLazy; }

    const uint8_t* address_;
};

}  // namespace reelpost::unicode::regex
