#pragma once

#include <cstddef>
#include <cstdint>

#include "tree/model/node_space.h"

namespace reelpost::tree {

/// A field of a node that names another node, or none. It reads and compares like the pointer that it holds, and
/// takes half a pointer's room; see `NodeSpace`.
template <typename Node>
class NodeLink {
public:
    NodeLink() = default;
    NodeLink(std::nullptr_t) {}
    explicit NodeLink(Node* node) : handle_(NodeSpace::HandleOf(node)) {}
    NodeLink& operator=(Node* node) {
        handle_ = NodeSpace::HandleOf(node);
        return *this;
    }

    operator Node*() const { return reinterpret_cast<Node*>(NodeSpace::At(handle_)); }
    Node* operator->() const { return *this; }

private:
    uint32_t handle_ = 0;
};

}  // namespace reelpost::tree
