#pragma once

#include <optional>

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/stream.h"

namespace reelpost::image::psd {

constexpr size_t kHeaderSize = 26;
constexpr int kMostChannels = 24;
/// The version that is read and written; the large document format is version 2.
constexpr uint16_t kVersion = 1;
constexpr size_t kPaletteSize = 768;

enum ColorMode : uint16_t {
    kBitmapMode = 0,
    kGreyMode = 1,
    kIndexedMode = 2,
    kRGBMode = 3,
    kCMYKMode = 4,
    kMultichannelMode = 7,
    kDuotoneMode = 8,
    kLabMode = 9,
};

enum ChannelCompression : uint16_t { ccRaw = 0, ccRunLength = 1, ccZip = 2, ccZipPredicted = 3 };

enum ResourceId : uint16_t {
    riResolution = 1005,
    riIPTC = 1028,
    riThumbnail = 1036,
    riICCProfile = 1039,
    riTransparencyIndex = 1047,
    riXMP = 1060,
};

constexpr int16_t kTransparencyChannel = -1;
constexpr int16_t kMaskChannel = -2;

struct Header {
    int channels = 0;
    int height = 0, width = 0;
    int depth = 0;
    int mode = 0;
    int version = kVersion;

    /// Bytes of one stored row of a channel `width` pixels wide.
    size_t RowBytes(int64_t row_width) const { return (row_width * depth + 7) / 8; }
};

/// Where the channels of one colour mode and depth go.
struct Layout {
    TRasterPixelFormat format = raNone;
    int colors = 0;
    /// The channel after the colour channels is alpha, as is -1.
    bool alpha_follows = false;

    bool IsRead() const { return format != raNone; }
    bool IsColor(int id) const { return id >= 0 && id < colors; }
    bool IsAlpha(int id) const { return id == kTransparencyChannel || (alpha_follows && id == colors); }
};

Layout LayoutOf(int mode, int depth);

/// The 26 bytes at the stream's position, when they pass the checks. They may be of a document that is not read.
std::optional<Header> ReadHeader(TStream& stream);
/// What of a document is not read, for the user: its version or its depth. Nothing for a document that is read.
std::optional<std::string> UnreadPart(const Header& header);
Bytes HeaderBytes(const Header& header);

}  // namespace reelpost::image::psd
