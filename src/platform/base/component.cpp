#include "platform/base/component.h"

#include <algorithm>

namespace reelpost::inline platform {

TComponent::~TComponent() {
    while (!linked_.empty()) {
        TComponent& other = *linked_.back();
        RemoveFreeNotification(other);
        other.Notification(*this, opRemove);
    }
    while (!components_.empty()) components_.pop_back();
}

void TComponent::FreeNotification(TComponent& other) {
    if (&other == this || std::ranges::find(linked_, &other) != linked_.end()) return;
    linked_.push_back(&other);
    other.linked_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& other) {
    std::erase(linked_, &other);
    std::erase(other.linked_, this);
}

TComponent& TComponent::Adopt(std::unique_ptr<TComponent> component) {
    TComponent& adopted = *components_.emplace_back(std::move(component));
    adopted.owner_ = this;
    Notification(adopted, opInsert);
    return adopted;
}

}  // namespace reelpost::inline platform
