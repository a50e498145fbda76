#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/pcx/pcx.h"
#include "image/codecs/pcx/pcx_header.h"
#include "image/codecs/pcx/pcx_lines.h"

namespace reelpost::image {
namespace {

using namespace pcx;

int ChooseBits(const TIOParamsVals& params) {
    return params.BitsPerSample == 1 ? 1 : params.BitsPerSample * params.SamplesPerPixel;
}

/// Lines are of even length.
uint16_t BytesPerLine(int width, int bits) {
    const int bytes = bits == 1 ? (width + 7) / 8 : bits == 4 ? (width + 1) / 2 : width;
    return bytes + bytes % 2;
}

class PcxWriter {
public:
    PcxWriter(TStream& stream, const TRasterBitmap& bitmap, const TIOParamsVals& params, TProgressRecord& progress,
              int bits)
        : out_(stream, *progress.Aborting), bitmap_(bitmap), progress_(progress), bits_(bits) {
        header_.Version = params.PCXVersion;
        header_.RunLength = params.PCXCompression != pcNone;
        header_.BitsPerPixel = bits == 24 ? 8 : bits;
        header_.Planes = bits == 24 ? 3 : 1;
        header_.Width = bitmap.Width();
        header_.Height = bitmap.Height();
        header_.DpiX = params.DpiX;
        header_.DpiY = params.DpiY;
        header_.BytesPerLine = BytesPerLine(bitmap.Width(), bits);
        header_.PaletteInfo = bits == 24 ? 0 : 1;
    }

    void Write() {
        switch (bits_) {
            case 1: return WriteBilevel();
            case 4:
            case 8: return WriteIndexed();
            default: return WriteColors();
        }
    }

private:
    void WriteHeader() { out_.WriteBytes(HeaderBytes(header_)); }

    /// `fill(y, lines)` puts the row's lines, one after another, into a zeroed buffer.
    template <typename Fill>
    void WriteRows(Fill fill) {
        const size_t line_length = header_.BytesPerLine;
        Bytes lines(line_length * header_.Planes), coded;
        RowProgress rows(progress_, bitmap_.Height());
        for (int y = 0; y < bitmap_.Height(); ++y) {
            if (progress_.Aborted()) return;
            std::fill(lines.begin(), lines.end(), 0);
            fill(y, lines);
            if (!header_.RunLength) {
                out_.WriteBytes(lines);
            } else {
                coded.clear();
                for (size_t at = 0; at < lines.size(); at += line_length)
                    EncodePCXLine(ByteSpan(lines).subspan(at, line_length), coded);
                out_.WriteBytes(coded);
            }
            rows.Step();
        }
    }

    void WriteBilevel() {
        const BilevelImage image(bitmap_);
        std::copy_n(image.Palette().begin(), 2, header_.Palette.begin());
        WriteHeader();
        const size_t bytes = (size_t(bitmap_.Width()) + 7) / 8;
        WriteRows([&](int y, Bytes& lines) { std::copy_n(image.Bits().RowPointer(y), bytes, lines.begin()); });
    }

    void WriteIndexed() {
        IndexedRows image(bitmap_, 1 << bits_);
        if (bits_ == 4) std::ranges::copy(image.Palette(), header_.Palette.begin());
        WriteHeader();
        WriteRows([&](int y, Bytes& lines) {
            const ByteSpan indexes = image.Row(y);
            for (size_t x = 0; x < indexes.size(); ++x) {
                if (bits_ == 8) {
                    lines[x] = indexes[x];
                } else {
                    lines[x / 2] |= x % 2 == 0 ? indexes[x] << 4 : indexes[x];
                }
            }
        });
        if (bits_ != 8 || progress_.Aborted()) return;
        Bytes palette{kPaletteMarker};
        for (TRGB color : image.Palette()) palette.insert(palette.end(), {color.R, color.G, color.B});
        palette.resize(1 + kPaletteSize);
        out_.WriteBytes(palette);
    }

    void WriteColors() {
        WriteHeader();
        ColorRows image(bitmap_);
        const size_t line_length = header_.BytesPerLine;
        WriteRows([&](int y, Bytes& lines) {
            const std::span<const TRGB> colors = image.Row(y);
            for (size_t x = 0; x < colors.size(); ++x) {
                lines[x] = colors[x].R;
                lines[line_length + x] = colors[x].G;
                lines[2 * line_length + x] = colors[x].B;
            }
        });
    }

    AbortOnShortWrite out_;
    const TRasterBitmap& bitmap_;
    TProgressRecord& progress_;
    const int bits_;
    Header header_;
};

}  // namespace

void WritePCXStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    const int bits = ChooseBits(params);
    if (bitmap.HasNoImage() || (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
        std::max(bitmap.Width(), bitmap.Height()) > 0xFFFF)
        return progress.Abort();
    PcxWriter(stream, bitmap, params, progress, bits).Write();
}

}  // namespace reelpost::image
