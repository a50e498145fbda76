#include "image/codecs/pcx/pcx_header.h"

#include "platform/base/byte_writer.h"

namespace reelpost::image::pcx {
namespace {

struct Layout {
    uint8_t bits, planes;
};

constexpr Layout kSupportedLayouts[] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}, {1, 4}};

}  // namespace

bool Header::IsSupported() const {
    const bool known = std::ranges::any_of(
        kSupportedLayouts, [&](Layout layout) { return layout.bits == BitsPerPixel && layout.planes == Planes; });
    return known && int64_t{BytesPerLine} * 8 >= int64_t{Width} * BitsPerPixel;
}

std::optional<Header> ReadHeader(ByteReader& in) {
    ByteReader fields = in.ReadBlock(kHeaderSize);
    Header header;
    if (fields.Read<uint8_t>() != kManufacturer) return std::nullopt;
    header.Version = fields.Read<uint8_t>();
    const uint8_t encoding = fields.Read<uint8_t>();
    header.BitsPerPixel = fields.Read<uint8_t>();
    if (encoding > 1 || header.BitsPerPixel > 8) return std::nullopt;
    header.RunLength = encoding == 1;
    const int x_min = fields.Read<uint16_t>(), y_min = fields.Read<uint16_t>();
    const int x_max = fields.Read<uint16_t>(), y_max = fields.Read<uint16_t>();
    header.Width = x_max - x_min + 1;
    header.Height = y_max - y_min + 1;
    header.DpiX = fields.Read<uint16_t>();
    header.DpiY = fields.Read<uint16_t>();
    const std::vector<TRGB> palette = ReadPalette(fields.ReadBytes(48));
    std::copy(palette.begin(), palette.end(), header.Palette.begin());
    fields.Skip(1);
    header.Planes = fields.Read<uint8_t>();
    header.BytesPerLine = fields.Read<uint16_t>();
    header.PaletteInfo = fields.Read<uint16_t>();
    return header;
}

Bytes HeaderBytes(const Header& header) {
    ByteWriter out;
    out.WriteBytes(std::array<uint8_t, 4>{kManufacturer, header.Version, header.RunLength, header.BitsPerPixel});
    for (int field : {0, 0, header.Width - 1, header.Height - 1, header.DpiX, header.DpiY}) out.Write<uint16_t>(field);
    for (TRGB color : header.Palette) out.WriteBytes(std::array{color.R, color.G, color.B});
    out.WriteZeros(1);
    out.Write<uint8_t>(header.Planes);
    out.Write<uint16_t>(header.BytesPerLine);
    out.Write<uint16_t>(header.PaletteInfo);
    out.WriteZeros(kHeaderSize - out.Size());
    return out.Take();
}

std::vector<TRGB> ReadPalette(ByteSpan bytes) {
    std::vector<TRGB> palette(bytes.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = MakeRGB(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    return palette;
}

}  // namespace reelpost::image::pcx
