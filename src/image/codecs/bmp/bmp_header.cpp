#include "image/codecs/bmp/bmp_header.h"

#include <climits>

#include "image/core/pixels/bits.h"
#include "image/core/support/stream_io.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image::bmp {
namespace {

constexpr uint32_t kSmallestLongHeader = 16;
constexpr uint32_t kColorMasksEnd = kWindowsHeaderSize + 12;
constexpr uint32_t kLargestPalette = 256;

/// What is missing reads as zeros.
Bytes ReadPadded(TStream& stream, size_t count) {
    Bytes bytes;
    AppendFromStream(bytes, stream, count);
    bytes.resize(count);
    return bytes;
}

std::vector<TRGB> ReadPalette(TStream& stream, uint32_t colors_used, int bit_count, size_t entry_size) {
    if (colors_used == 0 || colors_used > kLargestPalette) colors_used = bit_count <= 8 ? 1 << bit_count : 0;
    const Bytes bytes = ReadPadded(stream, colors_used * entry_size);
    std::vector<TRGB> palette;
    for (size_t i = 0; i < bytes.size(); i += entry_size) palette.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return palette;
}

ChannelMasks DefaultMasks(int bit_count) {
    return bit_count == 16 ? ChannelMasks{0x7C00, 0x03E0, 0x001F} : ChannelMasks{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

ChannelMasks ReadMasks(ByteReader fields) {
    ChannelMasks masks{fields.Read<uint32_t>(), fields.Read<uint32_t>(), fields.Read<uint32_t>()};
    if (!fields.AtEnd()) masks.Alpha = fields.Read<uint32_t>();
    // Without a mask for it, alpha is the byte that the colours leave free.
    const uint32_t spare = ~(masks.Red | masks.Green | masks.Blue);
    if (masks.Alpha == 0 && BitFieldWidth(spare) == 8) masks.Alpha = spare;
    return masks;
}

Header ReadShortHeader(TStream& stream) {
    const Bytes bytes = stream.ReadBytes(kOS2ShortHeaderSize - sizeof(uint32_t));
    ByteReader fields(bytes);
    Header header{.Version = bvOS2Short, .Width = fields.Read<uint16_t>(), .Height = fields.Read<uint16_t>()};
    fields.Skip(2);  // Planes.
    header.BitCount = fields.Read<uint16_t>();
    header.Masks = DefaultMasks(header.BitCount);
    header.Palette = ReadPalette(stream, 0, header.BitCount, 3);
    return header;
}

Header ReadLongHeader(TStream& stream, uint32_t length) {
    Bytes bytes = stream.ReadBytes(std::min(length, kOS2LongHeaderSize) - sizeof length);
    stream.Seek(length - sizeof length - bytes.size(), soCurrent);
    bytes.resize(kOS2LongHeaderSize - sizeof length);

    ByteReader fields(bytes);
    Header header;
    header.Version = length == kWindowsHeaderSize ? bvWindows : length == kOS2LongHeaderSize ? bvOS2Long : bvOther;
    header.Width = fields.Read<int32_t>();
    const auto height = fields.Read<int32_t>();
    header.TopDown = height < 0;
    header.Height = height == INT_MIN ? -1 : std::abs(height);
    fields.Skip(2);  // Planes.
    header.BitCount = fields.Read<uint16_t>();
    header.Compression = fields.Read<uint32_t>();
    header.DataLength = fields.Read<uint32_t>();
    header.XPixelsPerMetre = fields.Read<int32_t>();
    header.YPixelsPerMetre = fields.Read<int32_t>();
    const auto colors_used = fields.Read<uint32_t>();
    fields.Skip(4);  // Important colours.

    if (header.Compression != kBitFields) {
        header.Masks = DefaultMasks(header.BitCount);
    } else if (length >= kColorMasksEnd) {
        header.Masks = ReadMasks(fields);
    } else {
        header.Masks = ReadMasks(ByteReader(stream.ReadBytes(kColorMasksEnd - kWindowsHeaderSize)));
    }
    header.Palette = ReadPalette(stream, colors_used, header.BitCount, 4);
    return header;
}

}  // namespace

bool Header::HasKnownDepth() const {
    return BitCount == 1 || BitCount == 4 || BitCount == 8 || BitCount == 16 || BitCount == 24 || BitCount == 32;
}

bool Header::IsSupported() const {
    switch (BitCount) {
        case 1: return Compression == kUncompressed;
        case 4: return Compression == kUncompressed || Compression == kRLE4;
        case 8: return Compression == kUncompressed || Compression == kRLE8;
        case 24: return Compression == kUncompressed || Compression == kBitFields;
        case 16:
        case 32:
            return (Compression == kUncompressed || Compression == kBitFields) &&
                   (Masks.Red | Masks.Green | Masks.Blue) != 0;
        default: return false;
    }
}

std::optional<Header> ReadHeader(TStream& stream, const BMPReadOptions& options) try {
    const int64_t start = stream.Position();
    int64_t file_size = stream.Size();
    uint32_t pixel_offset = 0;
    if (!options.NoFileHeader) {
        const Bytes bytes = stream.ReadBytes(kFileHeaderSize);
        ByteReader fields(bytes);
        if (fields.ReadText(kSignature.size()) != kSignature) return std::nullopt;
        file_size = fields.Read<uint32_t>();
        fields.Skip(4);  // Reserved.
        pixel_offset = fields.Read<uint32_t>();
    }

    const auto length = stream.ReadValue<uint32_t>();
    if (length != kOS2ShortHeaderSize && length < kSmallestLongHeader) return std::nullopt;
    Header header = length == kOS2ShortHeaderSize ? ReadShortHeader(stream) : ReadLongHeader(stream, length);
    if (header.Width < 0 || header.Height < 0) return std::nullopt;

    if (pixel_offset != 0) stream.SetPosition(start + pixel_offset);
    if (options.DataLength > 0) file_size = options.DataLength;
    if (file_size > 0) header.DataLength = file_size - (stream.Position() - start);
    if (header.DataLength <= 0) header.DataLength = stream.Remaining();
    return header;
} catch (const EReadError&) {
    return std::nullopt;
}

}  // namespace reelpost::image::bmp
