#pragma once

#include <algorithm>
#include <array>

#include "platform/base/bytes.h"

namespace reelpost::image {

/// A data element of a DICOM file, as it was read.
struct TRasterDICOMTag {
    uint16_t Group = 0;
    uint16_t Element = 0;
    /// The value representation; two zeros when the file gives none.
    std::array<char, 2> VR{};
    /// The value's bytes. They are kept in a string so that a text value ends in a zero.
    std::string Data;

    bool operator==(const TRasterDICOMTag&) const = default;
};

class TRasterDICOMTags {
public:
    int Count() const { return tags_.size(); }
    const std::vector<TRasterDICOMTag>& Tags() const { return tags_; }

    /// An element of undefined length has no `data`. Answers the new tag's index.
    int AddTag(uint16_t group, uint16_t element, std::string_view vr, ByteSpan data = {}) {
        TRasterDICOMTag tag{group, element, {}, std::string(AsText(data))};
        if (vr.size() == tag.VR.size()) std::ranges::copy(vr, tag.VR.begin());
        tags_.push_back(std::move(tag));
        return Count() - 1;
    }

    void Clear() { tags_.clear(); }
    void Assign(const TRasterDICOMTags& source) { tags_ = source.tags_; }

private:
    std::vector<TRasterDICOMTag> tags_;
};

}  // namespace reelpost::image
