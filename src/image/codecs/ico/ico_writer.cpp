#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/ico/ico.h"
#include "image/codecs/ico/icon_directory.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_format.h"
#include "image/core/resample/resample.h"

namespace reelpost::image {
namespace {

using namespace ico;

/// The depth that an entry of the list asks for.
int DepthOf(int bit_count, const TIOParamsVals& params) {
    switch (bit_count) {
        case 0: break;
        case 1:
        case 4:
        case 8:
        case 32: return bit_count;
        default: return 24;
    }
    const int samples = params.SamplesPerPixel, bits = params.BitsPerSample;
    if (bits == 8 && (samples == 3 || samples == 4)) return samples * 8;
    if (samples == 1 && (bits == 1 || bits == 4)) return bits;
    return 8;
}

/// A copy of `source` at `size`, with its alpha channel.
TRasterBitmap ResampledCopy(const TRasterBitmap& source, TSize size) {
    TRasterBitmap copy(source);
    if (copy.Size() == size) return copy;
    TRasterBitmap resampled;
    resampled.Reallocate(size.Width, size.Height, copy.PixelFormat());
    ResampleBitmap(copy, resampled, copy.PixelFormat() == ra1g ? rfNone : rfFastLinear);
    return resampled;
}

class IconWriter {
public:
    IconWriter(TStream& stream, TIOParamsVals& params, TProgressRecord& progress)
        : out_(stream, *progress.Aborting), params_(params) {}

    /// Answers the entry of the image, its offset still from the stream's start.
    Entry Write(const TRasterBitmap& image, int depth) {
        const int64_t start = out_.Position();
        WriteHeader(image, depth);
        switch (depth) {
            case 1: WriteBilevel(image); break;
            case 4:
            case 8: WriteIndexed(image, depth); break;
            default: WriteColors(image, depth); break;
        }
        WriteMask(image, depth);
        Entry entry;
        entry.Width = image.Width() & 0xFF;
        entry.Height = image.Height() & 0xFF;
        if (depth > 8) {
            entry.Planes = 1;
            entry.BitCount = depth;
        } else {
            entry.ColorCount = std::min(1 << depth, 255);
        }
        entry.DataSize = out_.Position() - start;
        entry.DataOffset = start;
        return entry;
    }

private:
    void WriteHeader(const TRasterBitmap& image, int depth) {
        DibHeader header;
        header.Width = image.Width();
        header.Height = image.Height() * 2;
        header.BitCount = depth;
        if (depth <= 8)
            header.ImageSize =
                int64_t{image.Width()} * image.Height() / 8 + image.Height() * CalcRowLen(image.Width(), depth);
        header.XPixelsPerMetre = PixelsPerMetre(params_.DpiX);
        header.YPixelsPerMetre = PixelsPerMetre(params_.DpiY);
        out_.WriteBytes(DibHeaderBytes(header));
    }

    /// `fill(y, row)` fills a zeroed row of `row_length` bytes. Rows go from the bottom up.
    template <typename Fill>
    void WriteRows(const TRasterBitmap& image, size_t row_length, Fill fill) {
        Bytes row(row_length);
        for (int y = image.Height() - 1; y >= 0; --y) {
            std::fill(row.begin(), row.end(), 0);
            fill(y, row);
            out_.WriteBytes(row);
        }
    }

    void WritePalette(std::span<const TRGB> colors, bool transparent_first) {
        Bytes entries;
        if (transparent_first) entries.resize(4);
        for (TRGB color : colors) entries.insert(entries.end(), {color.B, color.G, color.R, 0});
        out_.WriteBytes(entries);
    }

    void WriteBilevel(const TRasterBitmap& image) {
        const BilevelImage bits(image);
        WritePalette(std::array{kBlack, kWhite}, false);
        const size_t bytes = PixelBytes(image.Width(), 1);
        WriteRows(image, CalcRowLen(image.Width(), 1), [&](int y, Bytes& row) {
            std::copy_n(bits.Bits().RowPointer(y), bytes, row.begin());
            FillBits(row.data(), image.Width(), bytes * 8 - image.Width(), false);
        });
    }

    /// Index 0 is black and stands for the transparent pixels.
    void WriteIndexed(const TRasterBitmap& image, int depth) {
        const int colors = (1 << depth) - 1;
        IndexedRows indexed(image, colors);
        params_.ColorMap.assign(indexed.Palette().begin(), indexed.Palette().end());
        params_.ColorMap.resize(colors + 1, kBlack);
        WritePalette(indexed.Palette(), true);
        const TRasterBitmap* alpha = image.AlphaChannel();
        WriteRows(image, CalcRowLen(image.Width(), depth), [&](int y, Bytes& row) {
            const ByteSpan indexes = indexed.Row(y);
            const uint8_t* alphas = alpha ? alpha->RowPointer(y) : nullptr;
            for (size_t x = 0; x < indexes.size(); ++x) {
                const uint8_t index = alphas && alphas[x] < 255 ? 0 : indexes[x] + 1;
                if (depth == 8) {
                    row[x] = index;
                } else {
                    row[x / 2] |= x % 2 == 0 ? index << 4 : index;
                }
            }
        });
    }

    void WriteColors(const TRasterBitmap& image, int depth) {
        ColorRows colors(image);
        const TRasterBitmap* alpha = image.AlphaChannel();
        WriteRows(image, CalcRowLen(image.Width(), depth), [&](int y, Bytes& row) {
            const std::span<const TRGB> pixels = colors.Row(y);
            const uint8_t* alphas = alpha ? alpha->RowPointer(y) : nullptr;
            for (size_t x = 0; x < pixels.size(); ++x) {
                uint8_t* pixel = &row[x * depth / 8];
                pixel[0] = pixels[x].B;
                pixel[1] = pixels[x].G;
                pixel[2] = pixels[x].R;
                if (depth == 32) pixel[3] = alphas ? alphas[x] : 255;
            }
        });
    }

    /// A set bit for each pixel that is not opaque.
    void WriteMask(const TRasterBitmap& image, int depth) {
        const TRasterBitmap* alpha = depth == 24 ? nullptr : image.AlphaChannel();
        WriteRows(image, CalcRowLen(image.Width(), 1), [&](int y, Bytes& row) {
            if (!alpha) return;
            const uint8_t* alphas = alpha->RowPointer(y);
            for (int x = 0; x < image.Width(); ++x)
                if (alphas[x] < 255) WriteBitMSB(row.data(), x, true);
        });
    }

    AbortOnShortWrite out_;
    TIOParamsVals& params_;
};

}  // namespace

void WriteICOStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    std::span<const TSize> sizes, std::span<const int> bit_counts) {
    if (bitmap.HasNoImage() || sizes.empty() || sizes.size() > 0xFFFF || bit_counts.size() < sizes.size() ||
        std::ranges::any_of(sizes, [](TSize size) { return size.Width <= 0 || size.Height <= 0; }))
        return progress.Abort();
    // Other formats are resampled as colour.
    std::optional<TRasterBitmap> colors;
    if (bitmap.PixelFormat() != ra24RGB && bitmap.PixelFormat() != ra1g) {
        colors.emplace(bitmap);
        colors->ChangePixelFormat(ra24RGB);
    }
    const TRasterBitmap& source = colors ? *colors : bitmap;

    const int64_t start = stream.Position();
    AbortOnShortWrite out(stream, *progress.Aborting);
    out.WriteBytes(DirectoryHeaderBytes(sizes.size()));
    out.WriteBytes(Bytes(kEntrySize * sizes.size()));
    params.ColorMap.clear();
    if (source.PixelFormat() != ra24RGB) params.BitsPerSample = params.SamplesPerPixel = 1;

    progress.Begin(sizes.size());
    IconWriter writer(stream, params, progress);
    std::vector<Entry> entries;
    for (size_t k = 0; k < sizes.size(); ++k) {
        progress.Report(Trunc(k * progress.PercentPerStep));
        if (progress.Aborted()) break;
        Entry entry = writer.Write(ResampledCopy(source, sizes[k]), DepthOf(bit_counts[k], params));
        entry.DataOffset -= start;
        entries.push_back(entry);
    }
    const int64_t end = stream.Position();
    stream.SetPosition(start);
    // After a stop, the directory lists the images written.
    out.WriteBytes(DirectoryHeaderBytes(entries.size()));
    for (const Entry& entry : entries) out.WriteBytes(EntryBytes(entry));
    stream.SetPosition(end);
}

}  // namespace reelpost::image
