#pragma once

#include <QAccessibleWidget>
#include <memory>
#include <vector>

namespace reelpost::tree {

class TBaseLazyTree;

/// The base of what providers make. Unlike Qt's own, it can be owned.
class TreeAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    ~TreeAccessible() override = default;
};

class IAccessibleObjectProvider {
public:
    virtual ~IAccessibleObjectProvider() = default;
    /// Null to leave the tree to another provider.
    virtual std::unique_ptr<TreeAccessible> MakeAccessibleObject(TBaseLazyTree& tree) = 0;
};

/// Makes the objects through which screen readers see trees. Without providers, a tree is a plain scroll area to them.
class TTreeAccessibilityFactory {
public:
    /// The object for the whole tree while it has none, and after that the one for its items.
    std::unique_ptr<TreeAccessible> AccessibleObjectFor(TBaseLazyTree* tree) const;

    /// The first serves whole trees. For items the others are asked, the last one first, and then that one.
    std::vector<std::shared_ptr<IAccessibleObjectProvider>> Providers;
};

/// The process's factory, which belongs to the GUI thread. Qt consults it from the first call on.
TTreeAccessibilityFactory& AccessibilityFactoryInstance();

}  // namespace reelpost::tree
