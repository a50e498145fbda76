#pragma once

#include "image/codecs/bmp/bmp.h"
#include "image/codecs/bmp/bmp_format.h"

namespace reelpost::image::bmp {

/// Which bits of a 16- or 32-bit pixel hold each channel.
struct ChannelMasks {
    uint32_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

/// All that comes before the pixels.
struct Header {
    TBMPVersion Version = bvOther;
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = kUncompressed;
    int32_t XPixelsPerMetre = 0;
    int32_t YPixelsPerMetre = 0;
    ChannelMasks Masks;
    std::vector<TRGB> Palette;
    /// The most that run-length data may take.
    int64_t DataLength = 0;

    bool IsRunLength() const { return Compression == kRLE4 || Compression == kRLE8; }
    bool HasKnownDepth() const;
    /// Whether the depth is known, and the compression one that it can have.
    bool IsSupported() const;
};

/// Leaves the stream at the pixels. Nothing when this is no bitmap.
std::optional<Header> ReadHeader(TStream& stream, const BMPReadOptions& options);

}  // namespace reelpost::image::bmp
