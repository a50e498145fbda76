#pragma once

#include "tree/transfer/accessibility_factory.h"
#include "tree/transfer/item_query.h"
#include "tree/view/view_types.h"

namespace reelpost::tree {

/// Lets tools that inspect windows see the rows that a tree paints itself, and tells them of changes.
class AccessibilityBridge {
public:
    explicit AccessibilityBridge(TBaseLazyTree& tree) : tree_(tree) {}

    /// Qt's factory function; it takes over what this answers.
    static QAccessibleInterface* MakeInterface(const QString& class_name, QObject* object);
    QAccessibleInterface* Client() const { return client_; }
    QAccessibleInterface* Item() const { return item_.get(); }

    /// These are silent while there is no object for the items.
    void AnnounceExpansion(PLazyNode node) const;
    void AnnounceCheck(PLazyNode node) const;
    void AnnounceName() const;
    void AnnounceFocus() const;

    bool QueryItem(TreeItem& item) const;
    PLazyNode RelatedItem(ItemRelation relation, PLazyNode node) const;

private:
    void Announce(QAccessibleEvent&& event) const;
    /// About the node's cell in the main column, where the tree shows a table; else about the tree.
    void AnnounceAbout(PLazyNode node, QAccessibleEvent&& event) const;
    int ImageOf(PLazyNode node, TTreeImageKind kind) const;
    uint32_t StateOf(PLazyNode node) const;

    TBaseLazyTree& tree_;
    /// Qt keeps it until the tree ends.
    QAccessibleInterface* client_ = nullptr;
    std::unique_ptr<TreeAccessible> item_;
};

}  // namespace reelpost::tree
