#pragma once

#include <array>
#include <optional>

#include "image/core/pixels/pixel_types.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image::pcx {

constexpr uint8_t kManufacturer = 10;
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr uint8_t kPaletteMarker = 0x0C;

struct Header {
    uint8_t Version = 5;
    bool RunLength = true;
    uint8_t BitsPerPixel = 8;
    int Width = 0, Height = 0;
    int DpiX = 0, DpiY = 0;
    std::array<TRGB, 16> Palette{};
    uint8_t Planes = 1;
    uint16_t BytesPerLine = 0;
    uint16_t PaletteInfo = 1;

    /// Whether the pixels are stored in a way that the reader knows.
    bool IsSupported() const;
    bool HasTrailingPalette() const { return Planes == 1 && BitsPerPixel > 4; }
};

/// Nothing for a header that is not a PaintBrush header.
std::optional<Header> ReadHeader(ByteReader& in);
Bytes HeaderBytes(const Header& header);

/// Red, green and blue.
std::vector<TRGB> ReadPalette(ByteSpan bytes);

}  // namespace reelpost::image::pcx
