#include <array>
#include <cstring>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/targa/targa.h"
#include "image/codecs/targa/targa_header.h"

namespace reelpost::image {
namespace {

using namespace targa;

constexpr size_t kLongestRun = 128;
constexpr size_t kLongestDescriptor = 254;

/// 0 when none fits.
int ChooseDepth(const TRasterBitmap& bitmap, const TIOParamsVals& params) {
    if (params.SamplesPerPixel == 1) {
        const int bits = params.BitsPerSample;
        return bits == 1 || bits == 4 || bits == 8 ? bits : 0;
    }
    const TRasterBitmap* alpha = bitmap.AlphaChannel();
    if (!alpha) return 24;
    for (int y = 0; y < alpha->Height(); ++y) {
        const uint8_t* row = alpha->RowPointer(y);
        if (std::any_of(row, row + alpha->Width(), [](uint8_t level) { return level != 255; })) return 32;
    }
    return 24;
}

Header HeaderFor(const TRasterBitmap& bitmap, const TIOParamsVals& params, int depth, size_t id_length) {
    Header header;
    header.IdLength = id_length;
    header.Depth = depth;
    header.Descriptor = kTopToBottom | (depth == 32 ? 8 : 0);
    header.XOrigin = params.TGAXPos;
    header.YOrigin = params.TGAYPos;
    header.Width = bitmap.Width();
    header.Height = bitmap.Height();
    const bool runs = params.TGACompressed;
    if (depth == 1) {
        header.Type = kGray;
    } else if (depth == 8 && params.TGAGrayLevel) {
        header.Type = runs ? kGrayRunLength : kGray;
        header.MapLength = 256;
        header.MapEntrySize = 24;
    } else if (depth <= 8) {
        header.MapType = 1;
        header.Type = runs ? kMappedRunLength : kMapped;
        header.MapLength = 1 << depth;
        header.MapEntrySize = 24;
    } else {
        header.Type = runs ? kTrueColorRunLength : kTrueColor;
    }
    return header;
}

}  // namespace

namespace targa {

namespace {

/// Pixels of a size known when compiling compare without a call.
template <size_t kPixelBytes>
void EncodeLine(ByteSpan line, size_t pixel_bytes, Bytes& out) {
    const size_t size = kPixelBytes != 0 ? kPixelBytes : pixel_bytes;
    const size_t count = line.size() / size;
    const uint8_t* pixels = line.data();
    const auto same = [&](size_t a, size_t b) { return std::memcmp(pixels + a * size, pixels + b * size, size) == 0; };
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        while (run < kLongestRun && i + run < count && same(i, i + run)) ++run;
        if (run >= 2) {
            out.push_back(0x80 | (run - 1));
            out.insert(out.end(), pixels + i * size, pixels + (i + 1) * size);
            i += run;
            continue;
        }
        const size_t first = i;
        while (i + 1 < count && !same(i, i + 1) && i - first < kLongestRun - 1) ++i;
        if (i + 1 == count) ++i;
        out.push_back(i - first - 1);
        out.insert(out.end(), pixels + first * size, pixels + i * size);
    }
}

}  // namespace

/// Runs of equal pixels and packets of others, never across the end of `line`.
void EncodeTGALine(ByteSpan line, size_t pixel_bytes, Bytes& out) {
    switch (pixel_bytes) {
        case 1: return EncodeLine<1>(line, pixel_bytes, out);
        case 3: return EncodeLine<3>(line, pixel_bytes, out);
        case 4: return EncodeLine<4>(line, pixel_bytes, out);
        default: return EncodeLine<0>(line, pixel_bytes, out);
    }
}

}  // namespace targa

namespace {

class TgaWriter {
public:
    TgaWriter(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress, int depth)
        : out_(stream, *progress.Aborting), bitmap_(bitmap), params_(params), progress_(progress), depth_(depth) {}

    void Write() {
        const int64_t start = out_.Position();
        if (depth_ == 1 || depth_ == 4 || depth_ == 32) params_.TGACompressed = false;
        const std::string id = params_.TGADescriptor.substr(0, kLongestDescriptor);
        switch (depth_) {
            case 1: WriteBilevel(id); break;
            case 4:
            case 8: params_.TGAGrayLevel&& depth_ == 8 ? WriteGray(id) : WriteIndexed(id); break;
            default: WriteColors(id); break;
        }
        const int64_t extension = out_.Position() - start;
        out_.WriteBytes(ExtensionBytes(params_));
        out_.WriteBytes(FooterBytes(extension));
    }

private:
    void WriteStart(const std::string& id, std::span<const TRGB> palette) {
        const Header header = HeaderFor(bitmap_, params_, depth_, id.size() + 1);
        Bytes start = HeaderBytes(header);
        start.insert(start.end(), id.begin(), id.end());
        start.push_back(0);
        if (header.MapType == 1) {
            for (int i = 0; i < header.MapLength; ++i) {
                const TRGB color = i < int(palette.size()) ? palette[i] : kBlack;
                start.insert(start.end(), {color.B, color.G, color.R});
            }
        }
        out_.WriteBytes(start);
    }

    /// `fill(y, line)` fills an empty buffer with the row's stored pixels.
    template <typename Fill>
    void WriteRows(size_t pixel_bytes, Fill fill) {
        RowProgress rows(progress_, bitmap_.Height());
        Bytes line, coded;
        for (int y = 0; y < bitmap_.Height(); ++y) {
            if (progress_.Aborted()) return;
            line.clear();
            fill(y, line);
            if (params_.TGACompressed) {
                coded.clear();
                EncodeTGALine(line, pixel_bytes, coded);
                out_.WriteBytes(coded);
            } else {
                out_.WriteBytes(line);
            }
            rows.Step();
        }
    }

    void WriteBilevel(const std::string& id) {
        const BilevelImage image(bitmap_);
        WriteStart(id, {});
        const size_t bytes = (size_t(bitmap_.Width()) + 7) / 8;
        WriteRows(1, [&](int y, Bytes& line) {
            const uint8_t* bits = image.Bits().RowPointer(y);
            line.assign(bits, bits + bytes);
        });
    }

    void WriteIndexed(const std::string& id) {
        IndexedRows image(bitmap_, 1 << depth_);
        params_.ColorMap.assign(image.Palette().begin(), image.Palette().end());
        WriteStart(id, image.Palette());
        WriteRows(1, [&](int y, Bytes& line) {
            const ByteSpan indexes = image.Row(y);
            if (depth_ == 8) return line.assign(indexes.begin(), indexes.end());
            line.resize((indexes.size() + 1) / 2);
            for (size_t x = 0; x < indexes.size(); ++x) line[x / 2] |= x % 2 == 0 ? indexes[x] << 4 : indexes[x];
        });
    }

    /// The grey of each pixel's colour in a palette of 256, which the file does not hold.
    void WriteGray(const std::string& id) {
        IndexedRows image(bitmap_, 256);
        params_.ColorMap.assign(image.Palette().begin(), image.Palette().end());
        WriteStart(id, {});
        std::array<uint8_t, 256> grays{};
        for (size_t i = 0; i < image.Palette().size(); ++i) grays[i] = RGBToGray(image.Palette()[i]);
        WriteRows(1, [&](int y, Bytes& line) {
            for (uint8_t index : image.Row(y)) line.push_back(grays[index]);
        });
    }

    void WriteColors(const std::string& id) {
        WriteStart(id, {});
        ColorRows image(bitmap_);
        const TRasterBitmap* alpha = depth_ == 32 ? bitmap_.AlphaChannel() : nullptr;
        WriteRows(depth_ / 8, [&](int y, Bytes& line) {
            const std::span<const TRGB> colors = image.Row(y);
            const uint8_t* alphas = alpha ? alpha->RowPointer(y) : nullptr;
            if (!alphas) {
                // Stored as the image holds them: blue, green, red.
                static_assert(sizeof(TRGB) == 3);
                const auto* bytes = reinterpret_cast<const uint8_t*>(colors.data());
                line.assign(bytes, bytes + colors.size() * sizeof(TRGB));
                return;
            }
            for (size_t x = 0; x < colors.size(); ++x)
                line.insert(line.end(), {colors[x].B, colors[x].G, colors[x].R, alphas[x]});
        });
    }

    AbortOnShortWrite out_;
    const TRasterBitmap& bitmap_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    const int depth_;
};

}  // namespace

void WriteTGAStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    const int depth = ChooseDepth(bitmap, params);
    if (bitmap.HasNoImage() || depth == 0 || std::max(bitmap.Width(), bitmap.Height()) > 0xFFFF)
        return progress.Abort();
    TgaWriter(stream, bitmap, params, progress, depth).Write();
}

}  // namespace reelpost::image
