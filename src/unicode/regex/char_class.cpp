#include "unicode/regex/char_class.h"

namespace reelpost::unicode::regex {

namespace {

// In code page 1251 the Russian alphabet runs from C0 to DF and from E0 to FF, but for one letter in each case.
constexpr uint8_t kUpperFirst = 0xC0, kUpperLast = 0xDF, kUpperStray = 0xA8;
constexpr uint8_t kLowerFirst = 0xE0, kLowerLast = 0xFF, kLowerStray = 0xB8;

class ClassReader {
public:
    ClassReader(Scanner& in, const Dialect& dialect, Modifiers modifiers)
        : in_(in), dialect_(dialect), modifiers_(modifiers) {}

    CharClass Read() {
        const bool negated = in_.Accept("^");
        // The first character is a member even when it is "]".
        do {
            if (in_.AtEnd()) in_.Fail(kUnclosedClass);
            ReadItem();
        } while (!in_.Accept("]"));
        return {members_, negated};
    }

private:
    void ReadItem() {
        if (in_.Accept("\\d")) return AddAll(kDigits);
        if (in_.Accept("\\s")) return AddAll(dialect_.space_characters);
        if (in_.Accept("\\w")) return AddAll(dialect_.word_characters);
        const uint8_t first = ReadChar();
        Add(first);
        if (!AtRangeOperator()) return;
        in_.Take(1);
        const Scanner at_last = in_;
        const uint8_t last = ReadChar();
        if (modifiers_.Has(Modifier::kRussianRanges) && AddRussianRange(first, last)) return;
        if (last < first) at_last.Fail(kInvalidRange);
        AddRange(first, last);
    }

    bool AtRangeOperator() const {
        if (in_.Peek() != '-' || in_.Peek(1) == 0 || in_.Peek(1) == ']') return false;
        return in_.Peek(1) != '\\' || !in_.AtOneOf("dDsSwW", 2);
    }

    uint8_t ReadChar() {
        if (!in_.Accept("\\")) return in_.TakeChar();
        if (in_.AtEnd()) in_.Fail(kTrailingBackslashInClass);
        return in_.UnescapeChar();
    }

    /// From the first small letter to the last capital is accepted too, and means both alphabets.
    bool AddRussianRange(uint8_t first, uint8_t last) {
        const bool lower = first == kLowerFirst && (last == kLowerLast || last == kUpperLast);
        const bool upper = last == kUpperLast && (first == kUpperFirst || first == kLowerFirst);
        if (lower) {
            AddRange(kLowerFirst, kLowerLast);
            Add(kLowerStray);
        }
        if (upper) {
            AddRange(kUpperFirst, kUpperLast);
            Add(kUpperStray);
        }
        return lower || upper;
    }

    void AddRange(int first, int last) {
        for (int c = first; c <= last; ++c) Add(c);
    }

    void AddAll(std::string_view characters) {
        for (const char c : characters) Add(c);
    }

    void Add(uint8_t c) {
        members_[c] = true;
        if (modifiers_.Has(Modifier::kIgnoreCase)) members_[dialect_.Inverted(c)] = true;
    }

    Scanner& in_;
    const Dialect& dialect_;
    Modifiers modifiers_;
    CharSet members_;
};

int EmitSmallSet(Emitter& out, const CharClass& char_class) {
    const int node = out.EmitOpcode(char_class.negated ? opSmallSetNot : opSmallSet);
    uint8_t highest = 0;
    for (int c = 0; c < 256; ++c) {
        if (char_class.members[c]) out.EmitByte(highest = c);
    }
    for (size_t i = char_class.members.count(); i < Node::kSmallSetSize; ++i) out.EmitByte(highest);
    return node;
}

int EmitBitSet(Emitter& out, const CharSet& members) {
    const int node = out.EmitOpcode(opBitSet);
    for (int first = 0; first < 256; first += 8) out.EmitByte((members >> first & CharSet(0xFF)).to_ulong());
    return node;
}

}  // namespace

CharClass ReadClass(Scanner& in, const Dialect& dialect, Modifiers modifiers) {
    return ClassReader(in, dialect, modifiers).Read();
}

int EmitClass(Emitter& out, CharClass char_class) {
    char_class.members[0] = false;
    if (char_class.members.count() <= Node::kSmallSetSize) return EmitSmallSet(out, char_class);
    return EmitBitSet(out, char_class.negated ? ~char_class.members : char_class.members);
}

}  // namespace reelpost::unicode::regex
