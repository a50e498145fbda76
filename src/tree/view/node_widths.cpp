#include "tree/view/node_widths.h"

#include <algorithm>

#include "tree/model/node_space.h"

namespace reelpost::tree {

namespace {

constexpr size_t kFirstSize = 64;

}  // namespace

size_t NodeWidths::Home(uint32_t key) const {
    // Handles of neighbouring records differ by the record's size in units; a multiplicative hash spreads them.
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
}

size_t NodeWidths::Probe(uint32_t key) const {
    size_t slot = Home(key);
    while (slots_[slot].key != 0 && slots_[slot].key != key) slot = Next(slot);
    return slot;
}

int32_t NodeWidths::Find(PLazyNode node) const {
    if (count_ == 0 || node == nullptr) return 0;
    return slots_[Probe(NodeSpace::HandleOf(node))].width;
}

void NodeWidths::Store(PLazyNode node, int32_t width) {
    if (width == 0) return Forget(node);
    if (node == nullptr) return;
    // At most three quarters full, so that a probe stays short.
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    const uint32_t key = NodeSpace::HandleOf(node);
    Slot& slot = slots_[Probe(key)];
    if (slot.key == 0) ++count_;
    slot = {key, width};
}

void NodeWidths::Forget(PLazyNode node) {
    if (count_ == 0 || node == nullptr) return;
    size_t hole = Probe(NodeSpace::HandleOf(node));
    if (slots_[hole].key == 0) return;
    // Later members of the run move back into the hole when their home does not lie between the hole and them, so
    // that no probe meets an empty slot before its key.
    for (size_t slot = Next(hole); slots_[slot].key != 0; slot = Next(slot)) {
        const size_t home = Home(slots_[slot].key);
        const bool stays = hole <= slot ? hole < home && home <= slot : hole < home || home <= slot;
        if (stays) continue;
        slots_[hole] = slots_[slot];
        hole = slot;
    }
    slots_[hole] = {};
    --count_;
}

void NodeWidths::Clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
}

void NodeWidths::Grow() {
    std::vector<Slot> old(std::max(kFirstSize, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.key != 0) slots_[Probe(slot.key)] = slot;
    }
}

}  // namespace reelpost::tree
