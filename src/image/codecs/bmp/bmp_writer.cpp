#include "image/codecs/bmp/bmp.h"
#include "image/codecs/bmp/bmp_format.h"
#include "image/codecs/bmp/bmp_run_length.h"
#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/common/source_rows.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image {
namespace {

using namespace bmp;

int ChooseBitCount(const TRasterBitmap& bitmap, const TIOParamsVals& params) {
    if (params.BitsPerSample == 1 || params.BitsPerSample == 4) return params.BitsPerSample;
    if (params.SamplesPerPixel == 1) return 8;
    return bitmap.HasAlphaChannel() ? 32 : 24;
}

class BmpWriter {
public:
    BmpWriter(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress)
        : out_(stream, *progress.Aborting),
          bitmap_(bitmap),
          params_(params),
          progress_(progress),
          bits_(ChooseBitCount(bitmap, params)),
          short_header_(params.BMPVersion == bvOS2Short),
          run_length_((bits_ == 4 || bits_ == 8) && params.BMPCompression == bcRunLength && !short_header_) {}

    void Write(bool write_alpha) {
        if (short_header_ && std::max(bitmap_.Width(), bitmap_.Height()) > 0xFFFF) return progress_.Abort();
        const int64_t start = out_.Position();
        WriteHeaders(0, 0);
        if (bits_ == 1) {
            WriteBilevel();
        } else if (bits_ <= 8) {
            WriteIndexed();
        } else {
            WriteColors(write_alpha);
        }
        const int64_t end = out_.Position();
        if (progress_.Aborted() || !std::in_range<uint32_t>(end - start)) return progress_.Abort();
        out_.SetPosition(start);
        WriteHeaders(end - start, pixels_start_ - start);
        out_.SetPosition(end);
    }

private:
    void WriteHeaders(uint32_t file_size, uint32_t pixel_offset) {
        ByteWriter header;
        header.WriteText(kSignature);
        header.Write<uint32_t>(file_size);
        header.WriteZeros(4);
        header.Write<uint32_t>(pixel_offset);
        if (short_header_) {
            header.Write<uint32_t>(kOS2ShortHeaderSize);
            for (int value : {bitmap_.Width(), bitmap_.Height(), /*planes*/ 1, bits_}) header.Write<uint16_t>(value);
        } else {
            WriteLongHeader(header, file_size - pixel_offset);
        }
        out_.WriteBytes(header.Data());
    }

    void WriteLongHeader(ByteWriter& header, uint32_t image_size) const {
        const uint32_t length = params_.BMPVersion == bvOS2Long ? kOS2LongHeaderSize : kWindowsHeaderSize;
        header.Write<uint32_t>(length);
        header.Write<int32_t>(bitmap_.Width());
        header.Write<int32_t>(bitmap_.Height());
        header.Write<uint16_t>(1);  // Planes.
        header.Write<uint16_t>(bits_);
        header.Write<uint32_t>(!run_length_ ? kUncompressed : bits_ == 4 ? kRLE4 : kRLE8);
        header.Write<uint32_t>(image_size);
        header.Write<int32_t>(PixelsPerMetre(params_.DpiX));
        header.Write<int32_t>(PixelsPerMetre(params_.DpiY));
        header.Write<uint32_t>(bits_ <= 8 ? 1 << bits_ : 0);   // Colours used.
        header.Write<uint32_t>(bits_ <= 24 ? 1 << bits_ : 1);  // Important colours.
        header.WriteZeros(length - kWindowsHeaderSize);
    }

    void WritePalette(std::span<const TRGB> palette) {
        params_.ColorMap.assign(palette.begin(), palette.end());
        ByteWriter entries;
        for (TRGB color : palette) {
            entries.WriteBytes(std::array{color.B, color.G, color.R});
            if (!short_header_) entries.WriteZeros(1);
        }
        out_.WriteBytes(entries.Data());
    }

    /// From the bottom up. `encode(y, row)` fills an empty buffer.
    template <typename Encode>
    void WriteRows(Encode encode) {
        pixels_start_ = out_.Position();
        progress_.Begin(bitmap_.Height());
        Bytes row;
        for (int done = 0; done < bitmap_.Height(); ++done) {
            progress_.Report(Trunc(done * progress_.PercentPerStep));
            if (progress_.Aborted()) return;
            row.clear();
            encode(bitmap_.Height() - 1 - done, row);
            if (!run_length_) row.resize(CalcRowLen(bitmap_.Width(), bits_));
            out_.WriteBytes(row);
        }
    }

    void WriteBilevel() {
        const BilevelImage image(bitmap_);
        WritePalette(image.Palette());
        WriteRows([&](int y, Bytes& row) {
            const uint8_t* bits = image.Bits().RowPointer(y);
            row.assign(bits, bits + PixelBytes(bitmap_.Width(), 1));
        });
    }

    void WriteIndexed() {
        IndexedRows image(bitmap_, 1 << bits_);
        WritePalette(image.Palette());
        WriteRows([&](int y, Bytes& row) {
            const ByteSpan indexes = image.Row(y);
            if (run_length_) {
                (bits_ == 4 ? EncodeBMPRLE4Row : EncodeBMPRLE8Row)(indexes, row);
                if (y == 0) EncodeBMPEndOfBitmap(row);
            } else if (bits_ == 4) {
                AppendNibbles(indexes, row);
            } else {
                row.assign(indexes.begin(), indexes.end());
            }
        });
    }

    void WriteColors(bool write_alpha) {
        ColorRows image(bitmap_);
        const size_t width = bitmap_.Width();
        WriteRows([&](int y, Bytes& row) {
            const uint8_t* colors = image.RowBytes(y);
            if (bits_ == 24) return row.assign(colors, colors + 3 * width);
            const uint8_t* alphas = write_alpha ? bitmap_.AlphaChannel()->RowPointer(y) : nullptr;
            row.resize(4 * width);
            for (size_t x = 0; x < width; ++x) {
                std::copy_n(colors + 3 * x, 3, &row[4 * x]);
                row[4 * x + 3] = alphas ? alphas[x] : 255;
            }
        });
    }

    AbortOnShortWrite out_;
    const TRasterBitmap& bitmap_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    const int bits_;
    const bool short_header_;
    const bool run_length_;
    int64_t pixels_start_ = 0;
};

}  // namespace

void WriteBMPStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    bool write_alpha) {
    if (bitmap.HasNoImage()) return progress.Abort();
    BmpWriter(stream, bitmap, params, progress).Write(write_alpha);
}

}  // namespace reelpost::image
