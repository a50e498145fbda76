#pragma once

#include "platform/base/bytes.h"

namespace reelpost::tree {

class TBaseLazyTree;

/// Names a tree in data that may outlive it or come from anywhere. Only the tokens of living trees lead to one.
class TreeToken {
public:
    explicit TreeToken(TBaseLazyTree& tree);
    TreeToken(const TreeToken&) = delete;
    ~TreeToken();

    uint32_t Value() const { return value_; }
    /// Null for an unknown token and for a tree that is being destroyed.
    static TBaseLazyTree* Resolve(uint32_t token);

    /// The block of the reference format: this process's id, then the token.
    static Bytes ToReference(uint32_t token);
    static TBaseLazyTree* ResolveReference(ByteSpan reference);

private:
    uint32_t value_;
};

}  // namespace reelpost::tree
