#include "image/core/metadata/exif.h"

#include <algorithm>

#include "image/core/transform/flip.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

constexpr int64_t kSearchRange = 128 * 1024;
constexpr size_t kTiffHeaderSize = 8;
/// TIFF's own, and the two that raw camera files put in its place.
constexpr uint16_t kTiffIdentifiers[] = {42, 0x4F52, 0x5352};

bool IsTiffHeader(ByteSpan header, int64_t stream_size) {
    ByteReader in(header);
    const std::string_view order = in.ReadText(2);
    if (order != "II" && order != "MM") return false;
    if (order == "MM") in.SetByteOrder(std::endian::big);
    const auto identifier = in.Read<uint16_t>();
    const auto first_directory = in.Read<int32_t>();
    return std::ranges::count(kTiffIdentifiers, identifier) > 0 && first_directory >= 0 &&
           first_directory < stream_size;
}

}  // namespace

bool IsExifBlock(ByteSpan body) {
    return body.size() >= kExifHeader.size() && AsText(body).starts_with(kExifHeader.substr(0, 5));
}

int64_t FindTiffHeader(TStream& stream) {
    const PositionRestorer restorer(stream);
    const int64_t stream_size = stream.Size();
    const Bytes ahead = stream.ReadBytes(std::clamp<int64_t>(stream.Remaining(), 0, kSearchRange));
    for (size_t offset = 0; offset + kTiffHeaderSize <= ahead.size(); ++offset) {
        if (IsTiffHeader(ByteSpan(ahead).subspan(offset, kTiffHeaderSize), stream_size)) return offset;
    }
    return -1;
}

void ApplyExifOrientation(TRasterBitmap& image, int orientation) {
    const auto is_any_of = [&](auto... values) { return ((orientation == values) || ...); };
    if (is_any_of(5, 6)) RotateQuarterCW(image);
    if (is_any_of(7, 8)) RotateQuarterCCW(image);
    if (is_any_of(3, 4)) FlipBitmap(image, fdTopBottom);
    if (is_any_of(2, 3, 5, 7)) FlipBitmap(image, fdLeftRight);
}

}  // namespace reelpost::image
