#pragma once

#include <string>
#include <vector>

#include "image/io/direct_show.h"

namespace reelpost::image {

/// What a video device of the platform tells through its driver: the formats it captures in, and its inputs, of
/// which a tuner can be chosen. Nothing for a device that is not such a device.
std::vector<TRasterVideoFormat> ReadDeviceFormats(const std::string& device);
struct DeviceInput {
    std::string name;
    bool tuner = false;
};
std::vector<DeviceInput> ReadDeviceInputs(const std::string& device);
/// Switches the device to its input `index`.
void SelectDeviceInput(const std::string& device, int index);

}  // namespace reelpost::image
