#pragma once

#include <string_view>

namespace reelpost::image::dicom {

/// The value representation of a public data element; "xs" where the file has to say, "!!" for the item and
/// delimitation tags.
std::string_view FindValueRepresentation(uint16_t group, uint16_t element);

}  // namespace reelpost::image::dicom
