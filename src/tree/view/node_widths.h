#pragma once

#include <cstdint>
#include <vector>

#include "tree/model/lazy_node.h"

namespace reelpost::tree {

/// The measured text widths of a string tree's nodes. They are kept beside the records rather than in them, since only
/// the rows that have been shown or hit are ever measured: a million rows stay four bytes each smaller, and a tree
/// whose every row was measured pays about twice what a field would have cost. A node has no width until one is
/// stored; a freed node must be forgotten, or a record used again would inherit its width.
class NodeWidths {
public:
    /// 0 when none is stored.
    int32_t Find(PLazyNode node) const;
    /// Storing 0 forgets the node.
    void Store(PLazyNode node, int32_t width);
    void Forget(PLazyNode node);
    /// Gives the memory back too.
    void Clear();

    size_t Count() const { return count_; }

private:
    struct Slot {
        /// The node's handle in the node space; 0 marks an empty slot.
        uint32_t key = 0;
        int32_t width = 0;
    };

    size_t Home(uint32_t key) const;
    size_t Next(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    /// The slot that holds `key`, or the empty one where it would go.
    size_t Probe(uint32_t key) const;
    void Grow();

    /// Open addressing with linear probing; the size is a power of two, or 0.
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace reelpost::tree
