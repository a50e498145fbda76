#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/pxm/pxm.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

enum class Layout { kNone, kBitmap, kGreymap, kPixmap, kWidePixmap };

Layout ChooseLayout(const TRasterBitmap& bitmap, const TIOParamsVals& params) {
    const int bits = params.BitsPerSample, samples = params.SamplesPerPixel;
    const TRasterPixelFormat format = bitmap.PixelFormat();
    if ((bits == 1 && samples == 1) || format == ra1g) return Layout::kBitmap;
    if (bits == 8 && samples == 1) return Layout::kGreymap;
    if ((bits == 16 && samples == 3) || format == raRGB48) return Layout::kWidePixmap;
    if ((bits == 8 && samples == 3) || format == ra24RGB) return Layout::kPixmap;
    return Layout::kNone;
}

std::string HeaderOf(Layout layout, const TRasterBitmap& bitmap, const std::vector<std::string>& comments) {
    std::string header = layout == Layout::kBitmap ? "P4 " : layout == Layout::kGreymap ? "P5 " : "P6 ";
    for (const std::string& line : comments) header += "\n# " + line + "\n";
    header += std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height());
    if (layout == Layout::kGreymap || layout == Layout::kPixmap) header += " 255";
    if (layout == Layout::kWidePixmap) header += " 65535";
    return header + "\n";
}

void AppendBig16(Bytes& row, uint16_t sample) {
    row.push_back(sample >> 8);
    row.push_back(sample & 0xFF);
}

class PxmWriter {
public:
    PxmWriter(TStream& stream, const TRasterBitmap& bitmap, TProgressRecord& progress)
        : out_(stream, *progress.Aborting), bitmap_(bitmap), progress_(progress) {}

    void Write(Layout layout, const std::vector<std::string>& comments) {
        out_.WriteBytes(AsBytes(HeaderOf(layout, bitmap_, comments)));
        switch (layout) {
            case Layout::kBitmap: return WriteBitmap();
            case Layout::kGreymap: return WriteColors([](Bytes& row, TRGB color) { row.push_back(RGBToGray(color)); });
            case Layout::kPixmap:
                return WriteColors([](Bytes& row, TRGB color) { row.insert(row.end(), {color.R, color.G, color.B}); });
            case Layout::kWidePixmap:
                if (bitmap_.PixelFormat() == raRGB48) return WriteWide();
                return WriteColors([](Bytes& row, TRGB color) {
                    for (uint8_t level : {color.R, color.G, color.B}) AppendBig16(row, level * 257);
                });
            case Layout::kNone: return;
        }
    }

private:
    /// `encode(y, row)` fills an empty buffer.
    template <typename Encode>
    void WriteRows(Encode encode) {
        RowProgress rows(progress_, bitmap_.Height());
        Bytes row;
        for (int y = 0; y < bitmap_.Height(); ++y) {
            row.clear();
            encode(y, row);
            out_.WriteBytes(row);
            rows.Step();
        }
    }

    void WriteBitmap() {
        const BilevelImage image(bitmap_);
        const size_t bytes = (size_t(bitmap_.Width()) + 7) / 8;
        WriteRows([&](int y, Bytes& row) {
            const uint8_t* bits = image.Bits().RowPointer(y);
            row.assign(bits, bits + bytes);
            // Ours is 1 for the lighter colour, the file's for black.
            InvertBytes(row.data(), bytes);
            FillBits(row.data(), bitmap_.Width(), bytes * 8 - bitmap_.Width(), false);
        });
    }

    template <typename Append>
    void WriteColors(Append append) {
        ColorRows image(bitmap_);
        WriteRows([&](int y, Bytes& row) {
            for (TRGB color : image.Row(y)) append(row, color);
        });
    }

    void WriteWide() {
        WriteRows([&](int y, Bytes& row) {
            const TRGB48* pixels = bitmap_.Row<TRGB48>(y);
            for (int x = 0; x < bitmap_.Width(); ++x)
                for (uint16_t sample : {pixels[x].R, pixels[x].G, pixels[x].B}) AppendBig16(row, sample);
        });
    }

    AbortOnShortWrite out_;
    const TRasterBitmap& bitmap_;
    TProgressRecord& progress_;
};

}  // namespace

void WritePXMStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    const Layout layout = ChooseLayout(bitmap, params);
    if (bitmap.HasNoImage() || layout == Layout::kNone) return progress.Abort();
    PxmWriter(stream, bitmap, progress).Write(layout, params.PXMComments);
}

}  // namespace reelpost::image
