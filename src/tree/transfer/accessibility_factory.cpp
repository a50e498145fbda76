#include "tree/transfer/accessibility_factory.h"

#include "tree/base_lazy_tree.h"
#include "tree/transfer/accessibility_bridge.h"

namespace reelpost::tree {

std::unique_ptr<TreeAccessible> TTreeAccessibilityFactory::AccessibleObjectFor(TBaseLazyTree* tree) const {
    if (tree == nullptr || Providers.empty()) return nullptr;
    if (tree->ClientAccessible() != nullptr) {
        for (size_t i = Providers.size() - 1; i > 0; --i) {
            if (auto object = Providers[i]->MakeAccessibleObject(*tree)) return object;
        }
    }
    return Providers.front()->MakeAccessibleObject(*tree);
}

TTreeAccessibilityFactory& AccessibilityFactoryInstance() {
    static TTreeAccessibilityFactory factory;
    // Qt ignores a function that it already has.
    QAccessible::installFactory(AccessibilityBridge::MakeInterface);
    return factory;
}

}  // namespace reelpost::tree
