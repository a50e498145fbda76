// The raw record: a header, the rows from the top with their padding, then the alpha channel if there is one.
#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

namespace {

constexpr std::string_view kTag = "RASTERBITMAP";
constexpr int32_t kVersion = 0;
constexpr int kAlphaAlignment = 32;

struct Header {
    std::vector<TRGB> palette;
    TSize size;
    TRasterPixelFormat format = raNone;
    bool full = false;
    int palette_colors = 0;
    DisplaySettings display;
    int alignment = 0;
};

void WriteHeader(TStream& stream, const TRasterBitmap& image, TSize size) {
    ByteWriter out;
    out.WriteText(kTag);
    out.Write<int32_t>(kVersion);
    out.Write<int32_t>(image.PaletteCount());
    for (const TRGB color : image.Palette()) out.WriteBytes(std::array{color.B, color.G, color.R});
    out.Write<int32_t>(size.Width);
    out.Write<int32_t>(size.Height);
    out.Write<uint8_t>(image.PixelFormat());
    out.Write<uint8_t>(image.Full);
    out.Write<int32_t>(image.PaletteColors);
    out.Write<double>(image.DisplayMin);
    out.Write<double>(image.DisplayMax);
    for (const int offset : image.ChannelOffsets) out.Write<int32_t>(offset);
    out.Write<uint8_t>(image.AdjustEnabled);
    out.Write<int32_t>(image.Contrast);
    out.Write<int32_t>(image.RowAlignment());
    stream.WriteBytes(out.Data());
}

void Require(bool condition) {
    if (!condition) throw EReadError("Invalid raw image record");
}

bool ReadBoolean(TStream& stream) { return stream.ReadValue<uint8_t>() != 0; }

Header ReadHeader(TStream& stream) {
    Require(AsText(stream.ReadBytes(kTag.size())) == kTag);
    Require(stream.ReadValue<int32_t>() >= 0);

    Header header;
    const Bytes colors = stream.ReadBytes(int64_t{3} * stream.ReadValue<int32_t>());
    for (size_t i = 0; i < colors.size(); i += 3) header.palette.push_back({colors[i], colors[i + 1], colors[i + 2]});
    header.size.Width = stream.ReadValue<int32_t>();
    header.size.Height = stream.ReadValue<int32_t>();
    header.format = static_cast<TRasterPixelFormat>(stream.ReadValue<uint8_t>());
    header.full = ReadBoolean(stream);
    header.palette_colors = stream.ReadValue<int32_t>();
    header.display.DisplayMin = stream.ReadValue<double>();
    header.display.DisplayMax = stream.ReadValue<double>();
    for (int& offset : header.display.ChannelOffsets) offset = stream.ReadValue<int32_t>();
    header.display.AdjustEnabled = ReadBoolean(stream);
    header.display.Contrast = stream.ReadValue<int32_t>();
    header.alignment = stream.ReadValue<int32_t>();

    Require(header.size.Width >= 0 && header.size.Height >= 0 && header.format <= ra32RGB);
    Require(TRasterBitmap::IsRowAlignment(header.alignment));
    if (header.size.Width == 0 || header.size.Height == 0 || header.format == raNone) header.size = {};
    return header;
}

/// The stored length of a row, once it is certain that all the rows are there.
int64_t RequireRows(TStream& stream, TSize size, int bit_count, int alignment) {
    const int64_t length = CalcRowLen(size.Width, bit_count, alignment);
    Require(size.Height == 0 || length <= stream.Remaining() / size.Height);
    return length;
}

void ReadRows(TStream& stream, TRasterBitmap& image, int64_t stored_length) {
    const int64_t length = std::min<int64_t>(stored_length, image.RowLength());
    for (int y = 0; y < image.Height(); ++y) {
        stream.ReadBuffer(image.RowToOverwrite(y), length);
        if (length < stored_length) stream.Seek(stored_length - length, soCurrent);
    }
}

/// The record has room only for a channel of the image's size, so any other is cut or padded.
void WriteAlphaRows(TStream& stream, const TRasterBitmap& alpha, TSize size) {
    Bytes row(CalcRowLen(size.Width, 8, kAlphaAlignment));
    for (int y = 0; y < size.Height; ++y) {
        std::ranges::fill(row, 0);
        if (y < alpha.Height() && !alpha.HasNoImage())
            std::copy_n(alpha.RowPointer(y), std::min<size_t>(alpha.RowLength(), row.size()), row.begin());
        stream.WriteBytes(row);
    }
}

}  // namespace

void TRasterBitmap::WriteRawImage(TStream& stream) const {
    const TSize size = HasNoImage() ? TSize{} : Size();
    WriteHeader(stream, *this, size);
    for (int y = 0; y < size.Height; ++y) stream.WriteBuffer(RowPointer(y), RowLength());
    stream.WriteValue<uint8_t>(HasAlphaChannel());
    if (const TRasterBitmap* alpha = AlphaChannel()) {
        WriteAlphaRows(stream, *alpha, size);
        stream.WriteValue<uint8_t>(alpha->Full);
    }
}

Bytes TRasterBitmap::WriteRawImage() const {
    TMemoryStream stream;
    WriteRawImage(stream);
    return stream.Take();
}

bool TRasterBitmap::ReadRawImage(TStream& stream) try {
    const Header header = ReadHeader(stream);
    const int64_t row_length = RequireRows(stream, header.size, BitCountOf(header.format), header.alignment);
    TRasterBitmap image = Blank(header.size, header.format, LocationFor(header.format),
                                Location() == raMemory ? header.alignment : RowAlignment());
    ReadRows(stream, image, row_length);
    image.SetPalette(header.palette);
    image.Full = header.full;

    std::unique_ptr<TRasterBitmap> alpha;
    if (ReadBoolean(stream)) {
        const int64_t alpha_length = RequireRows(stream, header.size, 8, kAlphaAlignment);
        alpha = CreateAlpha(header.size.Width, header.size.Height, image.Location());
        ReadRows(stream, *alpha, alpha_length);
        alpha->Full = ReadBoolean(stream);
    }

    Adopt(std::move(image));
    alpha_ = is_alpha_ ? nullptr : std::move(alpha);
    PaletteColors = header.palette_colors;
    DisplaySettings::operator=(header.display);
    needs_realloc_ = false;
    return true;
} catch (const EReadError&) {
    return false;
} catch (const EOutOfResources&) {
    return false;
}

bool TRasterBitmap::ReadRawImage(ByteSpan record) {
    ViewStream stream(record);
    return ReadRawImage(stream);
}

}  // namespace reelpost::image
