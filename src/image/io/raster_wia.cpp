#include "image/io/raster_wia.h"

#include <algorithm>

namespace reelpost::image {
namespace {

/// The identifiers of the three events, laid out as the service's identifiers are: a 32-bit, two 16-bit and eight
/// single bytes, the first three little-endian.
constexpr WiaEventId MakeId(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d) {
    return {uint8_t(a),
            uint8_t(a >> 8),
            uint8_t(a >> 16),
            uint8_t(a >> 24),
            uint8_t(b),
            uint8_t(b >> 8),
            uint8_t(c),
            uint8_t(c >> 8),
            d[0],
            d[1],
            d[2],
            d[3],
            d[4],
            d[5],
            d[6],
            d[7]};
}

struct EventRow {
    const WiaEventId& id;
    uint8_t kind;
};

}  // namespace

const WiaEventId kWiaEventItemCreated =
    MakeId(0x4c8f4ef5, 0xe14f, 0x11d2, {0xb3, 0x26, 0x00, 0xc0, 0x4f, 0x68, 0xce, 0x61});
const WiaEventId kWiaEventItemDeleted =
    MakeId(0x1d22a559, 0xe14f, 0x11d2, {0xb3, 0x26, 0x00, 0xc0, 0x4f, 0x68, 0xce, 0x61});
const WiaEventId kWiaEventTreeUpdated =
    MakeId(0xc9859b91, 0x4ab2, 0x4cd6, {0xa1, 0xfc, 0x58, 0x2e, 0xec, 0x55, 0xe5, 0x85});

std::atomic<bool> OleInitializedFlag = false;

int32_t TWiaEventCallBack::ImageEventCallback(const WiaEvent& event) {
    if (!wia_) return 0;
    // In the order in which they are compared.
    const std::array rows{EventRow{kWiaEventTreeUpdated, 1}, EventRow{kWiaEventItemCreated, 2},
                          EventRow{kWiaEventItemDeleted, 3}};
    const auto row = std::ranges::find_if(rows, [&](const EventRow& r) { return r.id == event.id; });
    if (row == rows.end()) return 0;
    wia_->LastEventKind = row->kind;
    wia_->DoDeviceEvent();
    return 0;
}

std::unique_ptr<WiaDeviceManager> CreateWiaDeviceManager() { return nullptr; }

TRasterWia::TRasterWia(TComponent* owner) : TRasterWia(owner, CreateWiaDeviceManager()) {}

TRasterWia::TRasterWia(TComponent* owner, std::unique_ptr<WiaDeviceManager> manager)
    : owner_(owner), manager_(std::move(manager)) {
    if (!manager_) return;
    const std::array events{&kWiaEventItemCreated, &kWiaEventItemDeleted, &kWiaEventTreeUpdated};
    for (size_t i = 0; i < events.size(); ++i)
        registrations_[i] = manager_->RegisterEventCallback(*events[i], std::make_shared<TWiaEventCallBack>(this));
}

TRasterWia::~TRasterWia() {
    for (auto& registration : registrations_) registration.reset();
    manager_.reset();
    ClearDevices();
    root_item_.reset();
}

void TRasterWia::ClearDevices() { devices_.clear(); }

void TRasterWia::DoDeviceEvent() {
    if (OnDeviceEvent) OnDeviceEvent(this);
}

}  // namespace reelpost::image
