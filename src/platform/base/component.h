#pragma once

#include <memory>
#include <vector>

#include "platform/base/persistent.h"

namespace reelpost::inline platform {

enum TOperation { opInsert, opRemove };

/// An object that others refer to without owning it, and that tells them when it goes.
class TComponent : public TPersistent {
public:
    TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }

    /// Makes a component that lives as long as this one. The last one made is the first destroyed.
    template <typename T, typename... Arguments>
    T& AddComponent(Arguments&&... arguments) {
        return static_cast<T&>(Adopt(std::make_unique<T>(std::forward<Arguments>(arguments)...)));
    }

    /// Links two components: whichever is destroyed first, the other gets `Notification` with `opRemove`.
    void FreeNotification(TComponent& other);
    void RemoveFreeNotification(TComponent& other);

protected:
    /// With `opRemove` the component is already half destroyed: compare its address, and nothing more.
    virtual void Notification(TComponent& /*component*/, TOperation) {}

private:
    TComponent& Adopt(std::unique_ptr<TComponent> component);

    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> components_;
    std::vector<TComponent*> linked_;
};

}  // namespace reelpost::inline platform
