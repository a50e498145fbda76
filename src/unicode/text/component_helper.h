#pragma once

#include <map>

#include "platform/base/component.h"

namespace reelpost::unicode {

class TWideComponentHelper;

/// Owns helpers, in the order of the addresses of the components they serve.
using ComponentHelperList = std::multimap<const TComponent*, std::unique_ptr<TWideComponentHelper>>;

/// Extra state for a component whose class cannot hold it. It lives until that component or its list goes.
class TWideComponentHelper : public TComponent {
public:
    /// What only `CreateHelper` can give. A descendant's constructor takes one and passes it on.
    class Attachment {
        friend TWideComponentHelper;
        Attachment(TComponent& component, ComponentHelperList& list) : component_(component), list_(list) {}

        TComponent& component_;
        ComponentHelperList& list_;
    };

    template <std::derived_from<TWideComponentHelper> Helper = TWideComponentHelper>
    static Helper& CreateHelper(TComponent& component, ComponentHelperList& list) {
        const auto entry = list.emplace(&component, std::make_unique<Helper>(Attachment(component, list)));
        return static_cast<Helper&>(*entry->second);
    }

    explicit TWideComponentHelper(Attachment attachment);
    /// A helper cannot be made the way other components are: this throws `EUniInternalError`.
    TWideComponentHelper();

    TComponent& Component() const { return *component_; }

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    TComponent* component_ = nullptr;
    ComponentHelperList* list_ = nullptr;
};

/// Null when the component has none.
TWideComponentHelper* FindWideComponentHelper(const ComponentHelperList& list, const TComponent& component);

}  // namespace reelpost::unicode
