#include "image/codecs/dicom/dicom_dictionary.h"

#include <algorithm>
#include <cstdint>

namespace reelpost::image::dicom {
namespace {

struct Entry {
    uint16_t group, element;
    char vr[3];
};

// Sorted by group and element.
constexpr Entry kDictionary[] = {
#include "dicom_dictionary.inc"
};

}  // namespace

std::string_view FindValueRepresentation(uint16_t group, uint16_t element) {
    const uint32_t key = uint32_t(group) << 16 | element;
    const auto* found = std::ranges::lower_bound(
        kDictionary, key, {}, [](const Entry& entry) { return uint32_t(entry.group) << 16 | entry.element; });
    if (found == std::end(kDictionary) || found->group != group || found->element != element) return "xs";
    return {found->vr, 2};
}

}  // namespace reelpost::image::dicom
