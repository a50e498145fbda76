#include "unicode/regex/emitter.h"

#include <algorithm>

namespace reelpost::unicode::regex {

int Emitter::EmitOpcode(Opcode op) {
    const int node = size_;
    EmitByte(op);
    EmitInteger(0);
    return node;
}

void Emitter::EmitByte(uint8_t byte) {
    if (!Sizing()) buffer_[size_] = byte;
    ++size_;
}

void Emitter::EmitInteger(int32_t value) {
    if (!Sizing()) Store<int32_t>(&buffer_[size_], value);
    size_ += sizeof value;
}

void Emitter::InsertNode(Opcode op, int at) { OpenGap(op, at, Node::kHeaderSize); }

void Emitter::InsertNode(Opcode op, int at, Bounds bounds) {
    OpenGap(op, at, Node::kHeaderSize + Node::kBoundsSize);
    if (Sizing()) return;
    Emitter operands(buffer_.subspan(at + Node::kHeaderSize));
    operands.EmitInteger(bounds.min);
    operands.EmitInteger(bounds.max);
}

void Emitter::LinkTail(int node, int target) {
    if (Sizing()) return;
    while (At(node).NextOffset() != 0) node += At(node).NextOffset();
    Store<int32_t>(&buffer_[node + 1], target - node);
}

void Emitter::LinkOperandTail(int node, int target) {
    if (!Sizing() && At(node).Op() == opBranch) LinkTail(node + Node::kHeaderSize, target);
}

void Emitter::LinkAlternatives(int first, int target) {
    if (Sizing()) return;
    for (int node = first; node != target; node += At(node).NextOffset()) LinkOperandTail(node, target);
}

void Emitter::OpenGap(Opcode op, int at, int size) {
    if (!Sizing()) {
        const auto gap = buffer_.begin() + at, end = buffer_.begin() + size_;
        std::copy_backward(gap, end, end + size);
        std::fill_n(gap, size, 0);
        *gap = op;
    }
    size_ += size;
}

}  // namespace reelpost::unicode::regex
