#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reelpost::inline platform {
class TComponent;
}

namespace reelpost::image {

/// A device event's identifier, in the byte order in which identifiers are compared.
using WiaEventId = std::array<uint8_t, 16>;

/// An item appeared on a device, went away, or the device's tree of items changed.
extern const WiaEventId kWiaEventItemCreated;
extern const WiaEventId kWiaEventItemDeleted;
extern const WiaEventId kWiaEventTreeUpdated;

/// Whether the process has set up the object services for all threads. Nothing sets it, so every object that needs
/// them sets them up on its own thread.
extern std::atomic<bool> OleInitializedFlag;

/// What the acquisition service tells about one event.
struct WiaEvent {
    WiaEventId id{};
    std::u16string description, device_id, device_description, full_item_name;
    uint32_t device_type = 0;
    uint32_t event_type = 0;
};

class TRasterWia;

/// Hands the service's events to one `TRasterWia`.
class TWiaEventCallBack {
public:
    explicit TWiaEventCallBack(TRasterWia* wia) : wia_(wia) {}
    /// Always succeeds (0), whether or not the event is one that was asked for.
    int32_t ImageEventCallback(const WiaEvent& event);

private:
    TRasterWia* wia_;
};

/// The acquisition service's device manager. Ending a registration, by freeing it, ends that subscription.
class WiaDeviceManager {
public:
    virtual ~WiaDeviceManager() = default;
    struct Registration {
        virtual ~Registration() = default;
    };
    /// For the events of all devices.
    virtual std::unique_ptr<Registration> RegisterEventCallback(const WiaEventId& event,
                                                                std::shared_ptr<TWiaEventCallBack> callback) = 0;
};

/// The platform's device manager. There is no acquisition service here, so there is none.
std::unique_ptr<WiaDeviceManager> CreateWiaDeviceManager();

struct TRasterWiaDevice {
    std::u16string Id, Name;
};

/// Access to the acquisition service: it follows three events of every device and says which one came last.
class TRasterWia {
public:
    /// With the platform's device manager, if there is one.
    explicit TRasterWia(TComponent* owner);
    /// With the given device manager, which may be null.
    TRasterWia(TComponent* owner, std::unique_ptr<WiaDeviceManager> manager);
    /// Ends the subscriptions before the manager goes.
    virtual ~TRasterWia();
    TRasterWia(const TRasterWia&) = delete;
    TRasterWia& operator=(const TRasterWia&) = delete;

    TComponent* Owner() const { return owner_; }
    bool HasDeviceManager() const { return manager_ != nullptr; }

    std::vector<std::unique_ptr<TRasterWiaDevice>>& Devices() { return devices_; }
    void ClearDevices();
    TRasterWiaDevice* RootItem() const { return root_item_.get(); }

    /// Set by the owner. True means go on.
    std::function<bool(int percent)> ProgressHook;
    /// 0 until an event came; then 1 the tree changed, 2 an item appeared, 3 one went away.
    uint8_t LastEventKind = 0;
    std::function<void(TRasterWia* sender)> OnDeviceEvent;

    virtual void DoDeviceEvent();

private:
    TComponent* owner_;
    std::unique_ptr<WiaDeviceManager> manager_;
    std::array<std::unique_ptr<WiaDeviceManager::Registration>, 3> registrations_;
    std::vector<std::unique_ptr<TRasterWiaDevice>> devices_;
    std::unique_ptr<TRasterWiaDevice> root_item_;
};

}  // namespace reelpost::image
