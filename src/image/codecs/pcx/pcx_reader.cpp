#include "image/codecs/common/indexed_target.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/pcx/pcx.h"
#include "image/codecs/pcx/pcx_header.h"
#include "image/codecs/pcx/pcx_lines.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

using namespace pcx;

/// What two bytes of a run give at most, in bytes of lines.
constexpr int64_t kLongestRun = 63;

/// The most pixels that `length` bytes of lines can make: a whole stored row is every plane's line, padding and all.
int64_t MostPixels(int64_t length, const Header& header) {
    const int64_t row_bytes = std::max<int64_t>(1, int64_t{header.BytesPerLine} * header.Planes);
    const int64_t line_bytes = header.RunLength ? length * kLongestRun / 2 : length;
    return line_bytes / row_bytes * header.Width;
}

void ReportHeader(const Header& header, std::span<const TRGB> trailing_palette, TIOParamsVals& params) {
    params.Width = header.Width;
    params.Height = header.Height;
    params.PCXVersion = header.Version;
    params.BitsPerSample = header.BitsPerPixel;
    params.SamplesPerPixel = header.Planes;
    params.SetDpiX(header.DpiX);
    params.SetDpiY(header.DpiY);
    if (header.DpiX == 0 || header.DpiY == 0) {
        params.SetDpiX(DefaultDpiX);
        params.SetDpiY(DefaultDpiY);
    }
    if (header.BitsPerPixel == 8 && header.Planes == 1) {
        params.ColorMap.assign(trailing_palette.begin(), trailing_palette.end());
    } else if (header.BitsPerPixel == 1 && header.Planes == 4) {
        params.ColorMap.assign(header.Palette.begin(), header.Palette.end());
        params.BitsPerSample = 4;
        params.SamplesPerPixel = 1;
    } else if (header.BitsPerPixel < 8) {
        params.ColorMap.assign(header.Palette.begin(),
                               header.Palette.begin() + (1 << std::min(header.BitsPerPixel, uint8_t{4})));
    }
}

class PixelReader {
public:
    PixelReader(TStream& stream, int64_t length, const Header& header, TRasterBitmap& bitmap, TProgressRecord& progress)
        : lines_(stream, length, header.RunLength),
          header_(header),
          bitmap_(bitmap),
          progress_(progress),
          line_(header.BytesPerLine) {}

    /// Answers the bytes of data used.
    size_t Read(std::span<const TRGB> palette) {
        switch (header_.Planes) {
            case 3: ReadColors(); break;
            case 4: ReadPlanes(palette); break;
            default: header_.BitsPerPixel == 1 ? ReadBits() : ReadIndexes(palette); break;
        }
        return lines_.Consumed();
    }

private:
    /// `read_row(y)` answers whether the row was all there.
    template <typename ReadRow>
    void ForEachRow(ReadRow read_row) {
        RowProgress rows(progress_, header_.Height);
        for (int y = 0; y < header_.Height; ++y) {
            if (progress_.Aborted()) return;
            if (!read_row(y)) return progress_.Abort();
            rows.Step();
        }
    }

    bool NextLine() { return lines_.Decode(line_); }

    void ReadBits() {
        const size_t bytes = (size_t(header_.Width) + 7) / 8;
        ForEachRow([&](int y) {
            const bool complete = NextLine();
            std::copy_n(line_.begin(), bytes, bitmap_.RowToOverwrite(y));
            return complete;
        });
    }

    void ReadIndexes(std::span<const TRGB> palette) {
        IndexedTarget target(bitmap_, palette, header_.BitsPerPixel);
        Bytes indexes(header_.Width);
        ForEachRow([&](int y) {
            const bool complete = NextLine();
            for (int x = 0; x < header_.Width; ++x)
                indexes[x] = header_.BitsPerPixel != 4 ? line_[x]
                             : x % 2 == 0              ? line_[x / 2] >> 4
                                                       : line_[x / 2] & 0x0F;
            target.PutRow(y, indexes);
            return complete;
        });
    }

    void ReadColors() {
        ForEachRow([&](int y) {
            TRGB* row = bitmap_.Row<TRGB>(y);
            bool complete = true;
            for (uint8_t TRGB::*channel : {&TRGB::R, &TRGB::G, &TRGB::B}) {
                complete = NextLine() && complete;
                for (int x = 0; x < header_.Width; ++x) row[x].*channel = line_[x];
            }
            return complete;
        });
    }

    /// Plane k gives bit k of each pixel's index.
    void ReadPlanes(std::span<const TRGB> palette) {
        IndexedTarget target(bitmap_, palette, 4);
        Bytes indexes(header_.Width);
        ForEachRow([&](int y) {
            std::fill(indexes.begin(), indexes.end(), 0);
            bool complete = true;
            for (int plane = 0; plane < header_.Planes; ++plane) {
                complete = NextLine() && complete;
                for (int x = 0; x < header_.Width; ++x) indexes[x] |= TestBitMSB(line_.data(), x) << plane;
            }
            target.PutRow(y, indexes);
            return complete;
        });
    }

    LineDecoder lines_;
    const Header& header_;
    TRasterBitmap& bitmap_;
    TProgressRecord& progress_;
    Bytes line_;
};

/// The bytes that the image's lines take from the stream's position.
size_t CodedLength(TStream& stream, int64_t length, const Header& header) {
    LineDecoder lines(stream, length, header.RunLength);
    Bytes line(header.BytesPerLine);
    for (int64_t i = 0; i < int64_t{header.Height} * header.Planes && lines.Decode(line); ++i) {
    }
    return lines.Consumed();
}

struct TrailingPalette {
    std::vector<TRGB> colors;
    /// Where the image ends, from the start of the pixels.
    int64_t end = 0;
};

/// Reads `count` bytes at `position`; nothing when the stream holds fewer.
Bytes BytesAt(TStream& stream, int64_t position, size_t count) {
    Bytes bytes(count);
    stream.SetPosition(position);
    if (stream.Read(bytes.data(), count) != count) return {};
    return bytes;
}

/// Right after the `length` bytes of pixels that start at `pixels`, behind its marker, or else in their last bytes.
TrailingPalette FindTrailingPalette(TStream& stream, int64_t pixels, int64_t length, const Header& header) {
    stream.SetPosition(pixels);
    const int64_t coded = int64_t(CodedLength(stream, length, header));
    if (length - coded > int64_t(kPaletteSize)) {
        const Bytes marked = BytesAt(stream, pixels + coded, 1 + kPaletteSize);
        if (!marked.empty() && marked[0] == kPaletteMarker)
            return {ReadPalette(ByteSpan(marked).subspan(1)), coded + 1 + int64_t(kPaletteSize)};
    }
    if (length < int64_t(kPaletteSize)) return {{}, length};
    const Bytes last = BytesAt(stream, pixels + length - int64_t(kPaletteSize), kPaletteSize);
    return {last.empty() ? std::vector<TRGB>{} : ReadPalette(last), length};
}

/// `length` counts from the start of the header. Answers the image's length.
int64_t ReadImage(TStream& stream, int64_t length, TRasterBitmap& bitmap, TIOParamsVals& params,
                  TProgressRecord& progress, bool params_only) {
    const int64_t start = stream.Position();
    if (length < int64_t(kHeaderSize)) {
        progress.Abort();
        return length;
    }
    Bytes header_bytes(kHeaderSize);
    header_bytes.resize(stream.Read(header_bytes.data(), kHeaderSize));
    ByteReader header_fields(header_bytes);
    const std::optional<Header> header = ReadHeader(header_fields);
    if (!header || header->Width <= 0 || header->Height <= 0) {
        progress.Abort();
        return length;
    }
    const int64_t pixels = start + kHeaderSize, pixels_length = length - kHeaderSize;
    TrailingPalette trailing;
    if (header->HasTrailingPalette()) trailing = FindTrailingPalette(stream, pixels, pixels_length, *header);
    ReportHeader(*header, trailing.colors, params);
    if (params_only) return length;

    const TRasterPixelFormat format = header->BitsPerPixel == 1 && header->Planes == 1 ? ra1g : ra24RGB;
    if (!header->IsSupported() || (header->HasTrailingPalette() && trailing.colors.empty()) ||
        !AdmitReadSize(params, header->Width, header->Height, MostPixels(pixels_length, *header)) ||
        !AllocateReadTarget(bitmap, header->Width, header->Height, format, params)) {
        progress.Abort();
        return length;
    }
    const std::span<const TRGB> palette =
        header->HasTrailingPalette() ? std::span<const TRGB>(trailing.colors) : std::span<const TRGB>(header->Palette);
    stream.SetPosition(pixels);
    PixelReader reader(stream, pixels_length, *header, bitmap, progress);
    const int64_t coded = int64_t(reader.Read(palette));
    return kHeaderSize + std::max(trailing.end, coded);
}

}  // namespace

void ReadPCXStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, int64_t length,
                   TProgressRecord& progress, bool params_only) {
    const int64_t start = stream.Position();
    const int64_t remaining = stream.Size() - start;
    if (length <= 0 || length > remaining) length = remaining;
    try {
        length = ReadImage(stream, length, bitmap, params, progress, params_only);
    } catch (const EReadError&) {
        progress.Abort();
    }
    stream.SetPosition(start + length);
}

}  // namespace reelpost::image
