#include "tree/transfer/accessibility_bridge.h"

#include "platform/base/text.h"
#include "platform/gui/message_box.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/accessible_tree.h"

namespace reelpost::tree {

namespace {

void CopyTerminated(const std::string& text, std::span<char> buffer) {
    if (buffer.empty()) return;
    size_t length = std::min(text.size(), buffer.size() - 1);
    // Never within a character.
    while (length > 0 && (text[length] & 0xC0) == 0x80) --length;
    buffer[text.copy(buffer.data(), length)] = '\0';
}

}  // namespace

QAccessibleInterface* AccessibilityBridge::MakeInterface(const QString& class_name, QObject* object) {
    // Qt asks about every object of the process, also about those of other libraries while they are being made or
    // taken apart, and some of those carry no type information to cast by: only the class name tells.
    if (class_name != QLatin1StringView(TBaseLazyTree::staticMetaObject.className())) return nullptr;
    auto* tree = qobject_cast<TBaseLazyTree*>(object);
    if (tree == nullptr || tree->IsDestroying() || !tree->accessibility_) return nullptr;
    AccessibilityBridge& bridge = *tree->accessibility_;
    // Qt asks only while it has none.
    bridge.client_ = nullptr;
    Guarded([&] {
        bridge.client_ = AccessibilityFactoryInstance().AccessibleObjectFor(tree).release();
        if (!bridge.item_) bridge.item_ = AccessibilityFactoryInstance().AccessibleObjectFor(tree);
    });
    return bridge.client_;
}

void AccessibilityBridge::Announce(QAccessibleEvent&& event) const {
    if (!tree_.IsDestroying()) QAccessible::updateAccessibility(&event);
}

void AccessibilityBridge::AnnounceAbout(PLazyNode node, QAccessibleEvent&& event) const {
    if (const auto* table = dynamic_cast<TreeAccessibleTable*>(client_)) {
        const int column = table->ColumnOfTreeColumn(tree_.Header().MainColumn());
        event.setChild(table->indexOfChild(table->cellAt(table->RowOfNode(node), column)));
    }
    Announce(std::move(event));
}

void AccessibilityBridge::AnnounceExpansion(PLazyNode node) const {
    if (!item_) return;
    QAccessible::State changed;
    changed.expanded = changed.collapsed = true;
    AnnounceAbout(node, QAccessibleStateChangeEvent(&tree_, changed));
    // Rows came or went below it, so what a screen reader knows of the table's cells is out of date.
    if (dynamic_cast<TreeAccessibleTable*>(client_) != nullptr)
        Announce(QAccessibleTableModelChangeEvent(&tree_, QAccessibleTableModelChangeEvent::ModelReset));
}

void AccessibilityBridge::AnnounceCheck(PLazyNode node) const {
    if (!item_) return;
    QAccessible::State changed;
    changed.checked = true;
    AnnounceAbout(node, QAccessibleStateChangeEvent(&tree_, changed));
}

void AccessibilityBridge::AnnounceName() const {
    if (item_) Announce({&tree_, QAccessible::NameChanged});
}

void AccessibilityBridge::AnnounceFocus() const {
    if (!item_) return;
    QAccessible::State changed;
    changed.focused = true;
    Announce({&tree_, QAccessible::LocationChanged});
    AnnounceName();
    Announce(QAccessibleValueChangeEvent(&tree_, item_->text(QAccessible::Value)));
    Announce(QAccessibleStateChangeEvent(&tree_, changed));
    // A table names the cell that has the focus, so that a screen reader can read it.
    const auto* table = dynamic_cast<TreeAccessibleTable*>(client_);
    const int cell = table != nullptr ? table->indexOfChild(table->FocusedCell()) : -1;
    for (QAccessible::Event type : {QAccessible::Selection, QAccessible::Focus}) {
        QAccessibleEvent event(&tree_, type);
        event.setChild(cell);
        Announce(std::move(event));
    }
}

int AccessibilityBridge::ImageOf(PLazyNode node, TTreeImageKind kind) const {
    bool ghosted = false;
    int index = -1;
    tree_.DoGetImageIndex(node, kind, kNoColumn, ghosted, index);
    return index;
}

uint32_t AccessibilityBridge::StateOf(PLazyNode node) const {
    uint32_t state = 0;
    if (node == tree_.FocusedNode()) state |= TreeItem::kFocused;
    if (node->States.Has(nsSelected)) state |= TreeItem::kSelected;
    if (node->States.Has(nsMarkedForCutCopy)) state |= TreeItem::kCut;
    if (node == tree_.DropTargetNode()) state |= TreeItem::kDropTarget;
    if (node->States.Has(nsExpanded)) state |= TreeItem::kExpanded;
    state += (ImageOf(node, ikState) + 1) << TreeItem::kStateImageShift;
    return state + ((ImageOf(node, ikOverlay) + 1) << TreeItem::kOverlayShift);
}

bool AccessibilityBridge::QueryItem(TreeItem& item) const {
    if (!item.Mask.Has(ifHandle) || item.Node == nullptr) return false;
    if (item.Mask.Has(ifChildren)) item.Children = item.Node->ChildCount;
    if (item.Mask.Has(ifImage)) item.Image = ImageOf(item.Node, ikNormal);
    if (item.Mask.Has(ifSelectedImage)) item.SelectedImage = ImageOf(item.Node, ikSelected);
    if (item.Mask.Has(ifState)) {
        item.StateMask = TreeItem::kAllStates;
        item.State = StateOf(item.Node);
    }
    if (item.Mask.Has(ifText)) CopyTerminated(ToUtf8(tree_.GetCellTextInfo(item.Node, kNoColumn).Text), item.Text);
    return true;
}

PLazyNode AccessibilityBridge::RelatedItem(ItemRelation relation, PLazyNode node) const {
    switch (relation) {
        case ItemRelation::kRoot: return tree_.GetFirstNode();
        case ItemRelation::kFirstVisible: return tree_.GetFirstVisibleNode();
        case ItemRelation::kLastVisible: return tree_.GetLastVisibleNode();
        case ItemRelation::kDropTarget: return tree_.DropTargetNode();
        case ItemRelation::kFocused: return tree_.FocusedNode();
        default: break;
    }
    if (node == nullptr) return nullptr;
    switch (relation) {
        case ItemRelation::kNext: return tree_.GetNextSiblingNode(node);
        case ItemRelation::kPrevious: return tree_.GetPreviousSiblingNode(node);
        case ItemRelation::kChild: return tree_.GetFirstChildNode(node);
        case ItemRelation::kNextVisible: return tree_.GetNextVisibleNode(node);
        case ItemRelation::kPreviousVisible: return tree_.GetPreviousVisibleNode(node);
        case ItemRelation::kParent:
            return node == tree_.RootNode() || node->Parent == tree_.RootNode() ? nullptr : node->Parent;
        default: return nullptr;
    }
}

}  // namespace reelpost::tree
