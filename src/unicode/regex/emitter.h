#pragma once

#include "unicode/regex/program.h"

namespace reelpost::unicode::regex {

/// Writes and links the nodes of a program, which are known by their offsets.
class Emitter {
public:
    /// With an empty buffer nothing is written, and only the size is counted.
    explicit Emitter(std::span<uint8_t> buffer = {}) : buffer_(buffer) {}

    int Size() const { return size_; }

    /// Answers the new node.
    int EmitOpcode(Opcode op);
    void EmitByte(uint8_t byte);
    void EmitInteger(int32_t value);
    /// Puts a node in front of the one at `at`, which must be the last and not yet linked to.
    void InsertNode(Opcode op, int at);
    void InsertNode(Opcode op, int at, Bounds bounds);

    /// Makes the last node of the chain that starts at `node` lead to `target`.
    void LinkTail(int node, int target);
    /// The same for the alternative inside `node`, when that is a branch.
    void LinkOperandTail(int node, int target);
    /// `LinkOperandTail` for every node from `first` to `target`.
    void LinkAlternatives(int first, int target);

private:
    bool Sizing() const { return buffer_.empty(); }
    Node At(int node) const { return Node(&buffer_[node]); }
    void OpenGap(Opcode op, int at, int size);

    std::span<uint8_t> buffer_;
    int size_ = 0;
};

}  // namespace reelpost::unicode::regex
