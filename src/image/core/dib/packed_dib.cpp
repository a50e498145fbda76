#include "image/core/dib/packed_dib.h"

#include "image/core/debug_log.h"
#include "image/core/dib/yuv.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/row_bit_depth.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/graphics/canvas.h"

namespace reelpost::image {

namespace {

constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr double kInchesPerMeter = 39.3700787;

struct ChannelMasks {
    uint32_t red = 0x7C00, green = 0x03E0, blue = 0x001F;

    static ChannelMasks Read(ByteReader& in) { return {in.Read<uint32_t>(), in.Read<uint32_t>(), in.Read<uint32_t>()}; }

    /// Each field becomes the top of its byte.
    TRGB ColorOf(uint32_t pixel) const {
        const auto channel = [pixel](uint32_t mask) -> uint8_t {
            if (mask == 0) return 0;
            return uint64_t{pixel & mask} << 8 >> (std::countr_zero(mask) + BitFieldWidth(mask));
        };
        return MakeRGB(channel(red), channel(green), channel(blue));
    }
};

struct Dib {
    TSize size;
    bool positive_height = true;
    int bit_count = 0;
    uint32_t compression = 0;
    ChannelMasks masks;
    std::vector<TRGB> palette;
    ByteSpan bits;

    bool IsRGB() const {
        if (bit_count == 16 || bit_count == 32) return compression == kUncompressed || compression == kBitFields;
        return compression == kUncompressed && (bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 24);
    }
};

std::vector<TRGB> ReadColorTable(ByteReader& in, uint32_t count) {
    in.Require(count, sizeof(TRGB32));
    std::vector<TRGB> palette(count);
    for (TRGB& color : palette) {
        const ByteSpan entry = in.ReadBytes(sizeof(TRGB32));
        color = {entry[0], entry[1], entry[2]};
    }
    return palette;
}

Dib ParseDib(ByteSpan bytes, std::optional<ByteSpan> bits, bool masks_lead_bits) {
    ByteReader in(bytes);
    Dib dib;
    const auto header_size = in.Read<uint32_t>();
    const auto width = in.Read<int32_t>(), height = in.Read<int32_t>();
    if (header_size < kHeaderSize || width < 1 || height == 0 || height == INT32_MIN)
        throw EReadError("Bitmap image is not valid");
    dib.size = {width, std::abs(height)};
    dib.positive_height = height > 0;
    in.Skip(2);  // planes
    dib.bit_count = in.Read<uint16_t>();
    dib.compression = in.Read<uint32_t>();
    in.Skip(12);  // image size and resolution
    const auto colors_used = in.Read<uint32_t>();
    in.Skip(4);  // important colours

    if (dib.compression == kBitFields && dib.bit_count == 16 && bits && masks_lead_bits) {
        ByteReader separate(*bits);
        dib.masks = ChannelMasks::Read(separate);
        bits = separate.ReadRest();
    } else if (dib.compression == kBitFields && (dib.bit_count == 16 || !bits)) {
        dib.masks = ChannelMasks::Read(in);
    }
    // The longer headers hold the masks themselves.
    if (in.Position() < header_size) in.Seek(header_size);
    if (dib.IsRGB() && dib.bit_count <= 8)
        dib.palette = ReadColorTable(in, colors_used ? colors_used : 1 << dib.bit_count);
    dib.bits = bits.value_or(in.ReadRest());
    return dib;
}

TRasterBitmap DecodeRGB(const Dib& dib) {
    const auto [width, height] = dib.size;
    const int64_t stride = CalcRowLen(width, dib.bit_count);
    ByteReader in(dib.bits);
    in.Require(height, stride);
    const bool white_first =
        dib.bit_count == 1 && dib.palette.size() > 1 && RGBToGray(dib.palette[0]) > RGBToGray(dib.palette[1]);

    TRasterBitmap image(width, height, dib.bit_count == 1 ? ra1g : ra24RGB);
    for (int i = 0; i < height; ++i) {
        const uint8_t* from = in.ReadBytes(stride).data();
        uint8_t* to = image.RowToOverwrite(dib.positive_height ? height - 1 - i : i);
        if (dib.bit_count == 16) {
            for (int x = 0; x < width; ++x)
                reinterpret_cast<TRGB*>(to)[x] = dib.masks.ColorOf(Load<uint16_t>(from + 2 * x));
        } else {
            const int written = ConvertRowBitDepth(from, to, dib.bit_count, image.BitCount(), width, dib.palette);
            if (white_first) InvertBytes(to, written);
        }
    }
    return image;
}

std::optional<TRasterBitmap> Decode(const Dib& dib) {
    if (dib.IsRGB()) return DecodeRGB(dib);
    return DecodeYUV(dib.compression, dib.bits, dib.size, /*top_down=*/dib.positive_height);
}

std::vector<TRGB32> ColorTableOf(const TRasterBitmap& image) {
    if (image.PixelFormat() == ra1g) return {{kBlack, 0}, {kWhite, 255}};
    std::vector<TRGB32> table;
    for (int i = 0; i < 256 && image.BitCount() == 8; ++i)
        table.push_back({image.PixelFormat() == ra8p ? image.GetPaletteEntry(i) : MakeGray(i), 0});
    return table;
}

Bytes HeaderOf(TSize size, int bit_count, int dpi_x, int dpi_y, std::span<const TRGB32> colors) {
    ByteWriter out;
    out.Write<uint32_t>(kHeaderSize);
    out.Write<int32_t>(size.Width);
    out.Write<int32_t>(size.Height);
    out.Write<uint16_t>(1);
    out.Write<uint16_t>(bit_count);
    out.Write<uint32_t>(kUncompressed);
    out.WriteZeros(4);  // image size
    out.Write<int32_t>(Trunc(dpi_x * kInchesPerMeter));
    out.Write<int32_t>(Trunc(dpi_y * kInchesPerMeter));
    out.WriteZeros(8);  // colours used and important
    for (const auto [color, spare] : colors) out.WriteBytes(std::array{color.B, color.G, color.R, spare});
    return out.Take();
}

void LogCopy(const std::string& message) { WriteDebugLog("_CopyBitmaptoDIBEx: " + message); }

}  // namespace

Bytes CopyBitmaptoDIBEx(const TRasterBitmap& image, TRect area, int dpi_x, int dpi_y) {
    LogCopy("begin");
    if (area.Right == 0) area.Right = image.Width();
    if (area.Bottom == 0) area.Bottom = image.Height();
    area = area.Intersected(image.Bounds());
    if (area.IsEmpty() || image.HasNoImage()) return {};
    const int bit_count = image.BitCount();
    if (bit_count > 8 && image.PixelFormat() != ra24RGB) {
        LogCopy("not supported pixel format, converting to 24bit and recurse");
        TRasterBitmap colors(image);
        colors.ChangePixelFormat(ra24RGB);
        return CopyBitmaptoDIBEx(colors, area, dpi_x, dpi_y);
    }

    Bytes dib = HeaderOf(area.Size(), bit_count, dpi_x, dpi_y, ColorTableOf(image));
    const size_t header_size = dib.size(), stride = CalcRowLen(area.Width(), bit_count);
    constexpr size_t kSpareBytes = 4;
    dib.resize(header_size + stride * area.Height() + kSpareBytes);
    LogCopy("allocate " + std::to_string(dib.size()) + " bytes");
    LogCopy(bit_count == 1 ? "ra1g" : bit_count == 8 ? "ra8g or ra8p" : "ra24RGB");
    for (int i = 0; i < area.Height(); ++i) {
        CopyBits(&dib[header_size + stride * i], image.RowPointer(area.Bottom - 1 - i), 0,
                 int64_t{area.Left} * bit_count, int64_t{area.Width()} * bit_count, image.RowLength());
    }
    return dib;
}

int DIBToRasterBitmap(ByteSpan bytes, TRasterBitmap& image, std::optional<ByteSpan> bits) {
    const Dib dib = ParseDib(bytes, bits, /*masks_lead_bits=*/true);
    const std::optional<TRasterBitmap> decoded = Decode(dib);
    if (!decoded) throw EInvalidGraphic("The bitmap's compression is not supported");
    image.AssignNoAlpha(*decoded);
    image.RemoveAlphaChannel();
    return dib.bit_count;
}

int DIBToDibbitmap(ByteSpan bytes, TRasterDibbitmap& target, std::optional<ByteSpan> bits) {
    const Dib dib = ParseDib(bytes, bits, /*masks_lead_bits=*/false);
    const std::optional<TRasterBitmap> decoded = Decode(dib);
    if (!target.Allocate(dib.size.Width, dib.size.Height, dib.bit_count == 1 && dib.IsRGB() ? ra1g : ra24RGB))
        throw EOutOfResources("Not enough memory for the bitmap");
    for (int y = 0; decoded && y < target.Height(); ++y)
        std::copy_n(decoded->RowPointer(y), target.RowLength(), target.RowPointer(y));
    return dib.bit_count;
}

bool CallDrawDibDraw(TCanvas& canvas, const TRect& target_rect, ByteSpan bytes, std::optional<ByteSpan> bits,
                     const TRect& source_rect) {
    std::optional<TRasterBitmap> decoded = Decode(ParseDib(bytes, bits, /*masks_lead_bits=*/false));
    if (decoded) canvas.CopyRect(target_rect, decoded->GetPlatformBitmap(), source_rect);
    return decoded.has_value();
}

}  // namespace reelpost::image
