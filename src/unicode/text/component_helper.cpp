#include "unicode/text/component_helper.h"

#include "unicode/text/errors.h"

namespace reelpost::unicode {

TWideComponentHelper::TWideComponentHelper(Attachment attachment)
    : component_(&attachment.component_), list_(&attachment.list_) {
    component_->FreeNotification(*this);
}

TWideComponentHelper::TWideComponentHelper() {
    throw EUniInternalError("Internal Error: TWideComponentHelper.Create should never be encountered.");
}

void TWideComponentHelper::Notification(TComponent& component, TOperation operation) {
    if (operation != opRemove || &component != component_) return;
    auto entry = list_->lower_bound(component_);
    while (entry->second.get() != this) ++entry;
    list_->erase(entry);  // Destroys this helper.
}

TWideComponentHelper* FindWideComponentHelper(const ComponentHelperList& list, const TComponent& component) {
    const auto entry = list.find(&component);
    return entry != list.end() ? entry->second.get() : nullptr;
}

}  // namespace reelpost::unicode
