#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// Collects typed characters, and takes the focus to the next node that matches them.
class TypeAhead : public InputPart {
public:
    using InputPart::InputPart;

    void Type(char16_t character);
    void End();
    void ForgetNode(PLazyNode node) {
        if (last_hit_ == node) last_hit_ = nullptr;
    }

private:
    void Search(char16_t character);
    PLazyNode StartNode() const;
    /// The first node for null, and again after the last.
    PLazyNode Step(PLazyNode node, bool backward) const;
    /// Tries every node once, beginning with `first`.
    PLazyNode Find(PLazyNode first, bool backward, const std::u16string& text) const;

    std::u16string text_;
    PLazyNode last_hit_ = nullptr;
};

}  // namespace reelpost::tree
