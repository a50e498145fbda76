#include "tree/transfer/tree_token.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <unordered_map>

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

namespace {

constexpr size_t kReferenceSize = 8;
constexpr size_t kTokenOffset = 4;

std::unordered_map<uint32_t, TBaseLazyTree*>& LiveTrees() {
    // Never destroyed: the clipboard may release its data object after static objects have gone.
    static auto& trees = *new std::unordered_map<uint32_t, TBaseLazyTree*>;
    return trees;
}

uint32_t ProcessId() { return QCoreApplication::applicationPid(); }

}  // namespace

TreeToken::TreeToken(TBaseLazyTree& tree) {
    // Random, so that another program cannot guess one.
    do {
        value_ = QRandomGenerator::system()->generate();
    } while (!LiveTrees().emplace(value_, &tree).second);
}

TreeToken::~TreeToken() { LiveTrees().erase(value_); }

TBaseLazyTree* TreeToken::Resolve(uint32_t token) {
    const auto found = LiveTrees().find(token);
    return found == LiveTrees().end() || found->second->IsDestroying() ? nullptr : found->second;
}

Bytes TreeToken::ToReference(uint32_t token) {
    Bytes reference(kReferenceSize);
    Store<uint32_t>(&reference[0], ProcessId());
    Store<uint32_t>(&reference[kTokenOffset], token);
    return reference;
}

TBaseLazyTree* TreeToken::ResolveReference(ByteSpan reference) {
    if (reference.size() < kReferenceSize || Load<uint32_t>(&reference[0]) != ProcessId()) return nullptr;
    return Resolve(Load<uint32_t>(&reference[kTokenOffset]));
}

}  // namespace reelpost::tree
