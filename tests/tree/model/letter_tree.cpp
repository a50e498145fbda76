#include "letter_tree.h"

#include "platform/base/memory_stream.h"
#include "stream_layout.h"

namespace reelpost::tree {

LetterTree::LetterTree(std::string_view outline) {
    SetNodeDataSize(1);
    SetOption(toAutoScrollOnExpand, false);
    OnSaveNode = [](TBaseLazyTree& tree, PLazyNode node, TStream& stream) {
        stream.WriteBuffer(tree.NodeData(node), 1);
    };
    OnLoadNode = [](TBaseLazyTree& tree, PLazyNode node, TStream& stream) {
        stream.ReadBuffer(tree.NodeData(node), 1);
    };
    PLazyNode parent = RootNode();
    for (char c : outline) {
        if (c == '(' || c == '[') parent = parent->LastChild;
        if (c == ')') ToggleExpansion(parent);
        if (c == ')' || c == ']') parent = parent->Parent;
        if (!std::isalpha(c)) continue;
        ChangeChildCount(parent, parent->ChildCount + 1);
        *NodeData<char>(parent->LastChild) = c;
        EnsureNodeInitialized(parent->LastChild, /*recursive=*/false);
    }
}

PLazyNode LetterTree::operator[](char letter) const {
    PLazyNode node = GetFirstNodeNoInit();
    while (node != nullptr && Letter(node) != letter) node = GetNextNodeNoInit(node);
    return node;
}

char LetterTree::Letter(PLazyNode node) const {
    if (node == nullptr) return '-';
    return node != RootNode() && *NodeData<char>(node) != 0 ? *NodeData<char>(node) : '?';
}

std::string LetterTree::Letters(const TNodeArray& nodes) const {
    std::string letters;
    for (PLazyNode node : nodes) letters += Letter(node);
    return letters;
}

std::string LetterTree::Outline(PLazyNode parent) const {
    std::string outline;
    for (PLazyNode node = (parent != nullptr ? parent : RootNode())->FirstChild; node; node = node->NextSibling) {
        if (!outline.empty()) outline += ' ';
        outline += Letter(node);
        if (node->ChildCount == 0) continue;
        outline += node->States.Has(nsExpanded) ? "(" + Outline(node) + ")" : "[" + Outline(node) + "]";
    }
    return outline;
}

void LetterTree::SetNodeVisible(PLazyNode node, bool visible) {
    TNodeStateFlags states = node->States.Get();
    states.Set(nsVisible, visible);
    TMemoryStream stream(Anchor({Base({.height = node->NodeHeight, .states = states.Bits()})}));
    const auto update = UpdateScope();
    ReadSubtreeFromStream(stream, 2, node);
}

int TreeErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ELazyTreeError& error) {
        return error.HelpContext;
    }
    return 0;
}

}  // namespace reelpost::tree
