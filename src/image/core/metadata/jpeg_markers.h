#pragma once

#include "platform/base/bytes.h"

namespace reelpost::image {

// The codes of the JPEG segments that carry metadata.
constexpr uint8_t kMarkerAPP0 = 0xE0;
constexpr uint8_t kMarkerAPP1 = 0xE1;   ///< EXIF or XMP.
constexpr uint8_t kMarkerAPP2 = 0xE2;   ///< A chunk of a colour profile.
constexpr uint8_t kMarkerAPP13 = 0xED;  ///< IPTC records.
constexpr uint8_t kMarkerAPP14 = 0xEE;
constexpr uint8_t kMarkerCOM = 0xFE;

/// A segment's 16-bit length field counts itself.
constexpr size_t kMaxMarkerLength = 65533;

/// Whether the body of an APP2 segment holds a chunk of a colour profile.
bool IsICCChunk(ByteSpan body);

/// The segments kept from a JPEG file, each as its code and the bytes after its length field.
/// An index outside the list throws `EListError`; a body above `kMaxMarkerLength` throws `EInvalidOperation`.
class TRasterMarkerList {
public:
    struct Marker {
        uint8_t Code = 0;
        Bytes Body;
        bool operator==(const Marker&) const = default;
    };

    int Count() const { return markers_.size(); }
    auto begin() const { return markers_.begin(); }
    auto end() const { return markers_.end(); }

    uint8_t MarkerType(int index) const { return markers_[Checked(index)].Code; }
    ByteSpan MarkerData(int index) const { return markers_[Checked(index)].Body; }
    int MarkerLength(int index) const { return MarkerData(index).size(); }

    /// The first segment with that code, and with a body that `accepts` takes if it is given; -1 when there is none.
    int IndexOf(uint8_t code, bool (*accepts)(ByteSpan body) = nullptr) const;

    void AddMarker(uint8_t code, ByteSpan body);
    void SetMarker(int index, uint8_t code, ByteSpan body);
    void DeleteMarker(int index) { markers_.erase(markers_.begin() + Checked(index)); }
    void Clear() { markers_.clear(); }
    /// Null changes nothing.
    void Assign(const TRasterMarkerList* other);

    /// The order for writing: by code, EXIF before other APP1 segments, and a profile's chunks by their numbers.
    /// Otherwise segments of one code keep their order.
    void Sort();

private:
    size_t Checked(int index) const;
    void SortICCChunks();

    std::vector<Marker> markers_;
};

}  // namespace reelpost::image
