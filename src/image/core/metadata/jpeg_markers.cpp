#include "image/core/metadata/jpeg_markers.h"

#include <algorithm>

#include "image/core/metadata/exif.h"
#include "platform/base/exception.h"

namespace reelpost::image {
namespace {

using namespace std::string_view_literals;
using Marker = TRasterMarkerList::Marker;

/// The chunk's number and the count of chunks follow it.
constexpr std::string_view kICCSignature = "ICC_PROFILE\0"sv;

Marker MakeMarker(uint8_t code, ByteSpan body) {
    if (body.size() > kMaxMarkerLength) {
        throw EInvalidOperation("Metadata of " + std::to_string(body.size()) + " bytes does not fit a JPEG segment");
    }
    return {code, Bytes(body.begin(), body.end())};
}

int Rank(const Marker& marker) {
    const bool is_exif = marker.Code == kMarkerAPP1 && IsExifBlock(marker.Body);
    return marker.Code * 2 + (is_exif ? 0 : 1);
}

}  // namespace

bool IsICCChunk(ByteSpan body) {
    return body.size() >= kICCSignature.size() + 2 && AsText(body).starts_with(kICCSignature);
}

int TRasterMarkerList::IndexOf(uint8_t code, bool (*accepts)(ByteSpan)) const {
    const auto found = std::ranges::find_if(
        markers_, [&](const Marker& marker) { return marker.Code == code && (!accepts || accepts(marker.Body)); });
    return found == markers_.end() ? -1 : found - markers_.begin();
}

void TRasterMarkerList::AddMarker(uint8_t code, ByteSpan body) { markers_.push_back(MakeMarker(code, body)); }

void TRasterMarkerList::SetMarker(int index, uint8_t code, ByteSpan body) {
    markers_[Checked(index)] = MakeMarker(code, body);
}

void TRasterMarkerList::Assign(const TRasterMarkerList* other) {
    if (other) markers_ = other->markers_;
}

void TRasterMarkerList::Sort() {
    std::ranges::stable_sort(markers_, {}, Rank);
    SortICCChunks();
}

// The chunks trade places among themselves, because other APP2 segments have no number to be compared by.
void TRasterMarkerList::SortICCChunks() {
    std::vector<Marker*> places;
    std::vector<Bytes> chunks;
    for (Marker& marker : markers_) {
        if (marker.Code != kMarkerAPP2 || !IsICCChunk(marker.Body)) continue;
        places.push_back(&marker);
        chunks.push_back(std::move(marker.Body));
    }
    std::ranges::stable_sort(chunks, {}, [](const Bytes& chunk) { return chunk[kICCSignature.size()]; });
    for (size_t i = 0; i < places.size(); ++i) places[i]->Body = std::move(chunks[i]);
}

size_t TRasterMarkerList::Checked(int index) const {
    if (index < 0 || index >= Count()) throw EListError::OutOfBounds(index);
    return index;
}

}  // namespace reelpost::image
