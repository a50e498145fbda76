#include "image/core/dib/yuv.h"

#include "platform/base/byte_reader.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

namespace {

consteval uint32_t FourCC(const char (&name)[5]) { return name[0] | name[1] << 8 | name[2] << 16 | name[3] << 24; }

/// A plane of luma, then two planes with one chroma sample for each square of `block` pixels a side.
struct PlanarLayout {
    uint32_t fourcc;
    int block;
    bool u_first;
};

constexpr PlanarLayout kPlanarLayouts[] = {
    {FourCC("I420"), 2, true},
    {FourCC("IYUV"), 2, true},
    {FourCC("YV12"), 2, false},
    {FourCC("YVU9"), 4, false},
};

/// Groups of `bytes` bytes that hold `pixels` pixels each.
struct PackedLayout {
    uint32_t fourcc;
    int bytes;
    int pixels;
    TRGB (*color)(const uint8_t* group, int pixel);
    bool reversed = false;
};

TRGB ColorOfYUYV(const uint8_t* g, int i) { return YUVToRGB(g[2 * i], g[1], g[3]); }
TRGB ColorOfYVYU(const uint8_t* g, int i) { return YUVToRGB(g[2 * i], g[3], g[1]); }
TRGB ColorOfUYVY(const uint8_t* g, int i) { return YUVToRGB(g[2 * i + 1], g[0], g[2]); }
TRGB ColorOfUYYVYY(const uint8_t* g, int i) { return YUVToRGB(g[1 + i + i / 2], g[0], g[3]); }
TRGB ColorOfUYV(const uint8_t* g, int) { return YUVToRGB(g[1], g[0], g[2]); }
TRGB ColorOfY211(const uint8_t* g, int i) { return ColorOfYUYV(g, i / 2); }
TRGB ColorOfY41P(const uint8_t* g, int i) {
    return i < 4 ? YUVToRGB(g[2 * i + 1], g[0], g[2]) : YUVToRGB(g[4 + i], g[4], g[6]);
}

/// Six bits for each chroma value, and five for each luma.
TRGB ColorOfCLJR(const uint8_t* g, int i) {
    const auto word = Load<uint32_t>(g);
    const int luma = word >> (12 + 5 * i) & 31;
    return YUVToRGB(luma << 3 | luma >> 2, (word >> 6 & 63) << 2, (word & 63) << 2);
}

constexpr PackedLayout kPackedLayouts[] = {
    {FourCC("YUY2"), 4, 2, ColorOfYUYV},
    {FourCC("YUNV"), 4, 2, ColorOfYUYV},
    {FourCC("UYVY"), 4, 2, ColorOfUYVY},
    {FourCC("UYNV"), 4, 2, ColorOfUYVY},
    {FourCC("cyuv"), 4, 2, ColorOfUYVY, /*reversed=*/true},
    {FourCC("YVYU"), 4, 2, ColorOfYVYU},
    {FourCC("IYU1"), 6, 4, ColorOfUYYVYY},
    {FourCC("IYU2"), 3, 1, ColorOfUYV},
    {FourCC("Y211"), 4, 4, ColorOfY211},
    {FourCC("Y41P"), 12, 8, ColorOfY41P, /*reversed=*/true},
    {FourCC("CLJR"), 4, 4, ColorOfCLJR},
};

/// `color_at(x, row)` counts rows in the order in which they are stored.
template <typename ColorAt>
TRasterBitmap BuildImage(TSize size, bool top_down, ColorAt color_at) {
    TRasterBitmap image(size.Width, size.Height, ra24RGB);
    for (int row = 0; row < size.Height; ++row) {
        auto* colors = reinterpret_cast<TRGB*>(image.RowToOverwrite(top_down ? row : size.Height - 1 - row));
        for (int x = 0; x < size.Width; ++x) colors[x] = color_at(x, row);
    }
    return image;
}

TRasterBitmap DecodePlanar(const PlanarLayout& layout, ByteReader in, TSize size, bool top_down) {
    const int columns = size.Width / layout.block, rows = size.Height / layout.block;
    const ByteSpan luma = in.ReadBytes(int64_t{size.Width} * size.Height);
    ByteSpan u = in.ReadBytes(int64_t{columns} * rows), v = in.ReadBytes(u.size());
    if (!layout.u_first) std::swap(u, v);
    return BuildImage(size, top_down, [&](int x, int row) {
        const int y = luma[int64_t{row} * size.Width + x];
        if (u.empty()) return YUVToRGB(y, 128, 128);
        // Pixels beyond the last whole block borrow its colour.
        const int64_t block =
            int64_t{std::min(row / layout.block, rows - 1)} * columns + std::min(x / layout.block, columns - 1);
        return YUVToRGB(y, u[block], v[block]);
    });
}

TRasterBitmap DecodePacked(const PackedLayout& layout, ByteReader in, TSize size, bool top_down) {
    const int64_t row_length = (int64_t{size.Width} + layout.pixels - 1) / layout.pixels * layout.bytes;
    in.Require(size.Height, row_length);
    const uint8_t* groups = in.ReadRest().data();
    return BuildImage(size, top_down != layout.reversed, [&](int x, int row) {
        return layout.color(groups + row * row_length + x / layout.pixels * layout.bytes, x % layout.pixels);
    });
}

}  // namespace

TRGB YUVToRGB(int y, int u, int v) {
    const double luma = 1.164 * (y - 16);
    return MakeRGB(Round<uint8_t>(luma + 1.596 * (v - 128)),
                   Round<uint8_t>(luma - 0.813 * (v - 128) - 0.391 * (u - 128)),
                   Round<uint8_t>(luma + 2.018 * (u - 128)));
}

std::optional<TRasterBitmap> DecodeYUV(uint32_t fourcc, ByteSpan frame, TSize size, bool top_down) {
    if (size.Width < 1 || size.Height < 1) throw EReadError("Bitmap image is not valid");
    for (const PlanarLayout& layout : kPlanarLayouts) {
        if (layout.fourcc == fourcc) return DecodePlanar(layout, ByteReader(frame), size, top_down);
    }
    for (const PackedLayout& layout : kPackedLayouts) {
        if (layout.fourcc == fourcc) return DecodePacked(layout, ByteReader(frame), size, top_down);
    }
    return std::nullopt;
}

}  // namespace reelpost::image
