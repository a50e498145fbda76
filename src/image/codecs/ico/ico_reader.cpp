#include <algorithm>

#include "image/codecs/bmp/bmp.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/ico/ico.h"
#include "image/codecs/ico/icon_directory.h"
#include "image/codecs/png/png.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_format.h"

namespace reelpost::image {
namespace {

using namespace ico;

constexpr std::string_view kPNGSignature = "\x89PNG";
constexpr int kLargeSide = 256;

/// What the directory and the bitmap header say of the image to decode.
struct Image {
    int width = 0, height = 0, bits = 0;
    std::vector<TRGB> palette;
    TRGB background;
};

/// The colour rows, and then the rows of the mask, from the bottom up.
class IconDecoder {
public:
    IconDecoder(TStream& in, const Image& image, TRasterBitmap& bitmap, TRasterMask* mask)
        : in_(in), image_(image), bitmap_(bitmap), mask_(mask) {}

    /// Answers false when pixels are missing.
    bool Decode() {
        const size_t row_length = CalcRowLen(image_.width, image_.bits);
        Bytes colors(row_length * image_.height);
        const int complete_rows = in_.Read(colors.data(), colors.size()) / row_length;
        if (image_.bits == 1) PutBits(colors, complete_rows);
        if (image_.bits == 4 || image_.bits == 8) PutIndexes(colors, complete_rows);
        if (image_.bits >= 24) PutColors(colors, complete_rows);
        if (complete_rows < image_.height) return false;
        const bool has_mask = ReadMask();
        // Programs that know nothing of alpha leave it at zero and give the mask instead.
        if (image_.bits == 32 && !AllAlphaZero(colors)) return true;
        if (has_mask) ApplyMask(/*keep_colors=*/image_.bits == 32);
        return has_mask;
    }

private:
    int BitmapRow(int stored_row) const { return image_.height - 1 - stored_row; }

    bool ReadMask() {
        and_mask_.resize(CalcRowLen(image_.width, 1) * image_.height);
        return in_.Read(and_mask_.data(), and_mask_.size()) == and_mask_.size();
    }

    bool IsTransparent(int x, int stored_row) const {
        return TestBitMSB(&and_mask_[CalcRowLen(image_.width, 1) * stored_row], x);
    }

    void PutBits(ByteSpan colors, int rows) {
        const size_t row_length = CalcRowLen(image_.width, 1);
        for (int k = 0; k < rows; ++k)
            std::copy_n(&colors[row_length * k], PixelBytes(image_.width, 1), bitmap_.RowToOverwrite(BitmapRow(k)));
    }

    void PutIndexes(ByteSpan colors, int rows) {
        const size_t row_length = CalcRowLen(image_.width, image_.bits);
        for (int k = 0; k < rows; ++k) {
            const uint8_t* stored = &colors[row_length * k];
            TRGB* row = bitmap_.Row<TRGB>(BitmapRow(k));
            for (int x = 0; x < image_.width; ++x) {
                const uint8_t index = image_.bits == 8 ? stored[x]
                                      : x % 2 == 0     ? stored[x / 2] >> 4
                                                       : stored[x / 2] & 15;
                row[x] = index < image_.palette.size() ? image_.palette[index] : kBlack;
            }
        }
    }

    void PutColors(ByteSpan colors, int rows) {
        const size_t row_length = CalcRowLen(image_.width, image_.bits), step = image_.bits / 8;
        for (int k = 0; k < rows; ++k) {
            const uint8_t* stored = &colors[row_length * k];
            TRGB* row = bitmap_.Row<TRGB>(BitmapRow(k));
            uint8_t* alphas = mask_ && step == 4 ? mask_->RowPointer(BitmapRow(k)) : nullptr;
            for (int x = 0; x < image_.width; ++x) {
                const uint8_t* pixel = stored + x * step;
                row[x] = MakeRGB(pixel[2], pixel[1], pixel[0]);
                if (alphas) alphas[x] = pixel[3];
            }
        }
    }

    bool AllAlphaZero(ByteSpan colors) const {
        const size_t row_length = CalcRowLen(image_.width, 32);
        for (int k = 0; k < image_.height; ++k) {
            for (int x = 0; x < image_.width; ++x)
                if (colors[row_length * k + 4 * x + 3] != 0) return false;
        }
        return true;
    }

    /// A transparent pixel of a palette image shows the background; one of two colours has its bit inverted when
    /// the background is white.
    void ApplyMask(bool keep_colors) {
        const bool white = image_.background == kWhite;
        for (int k = 0; k < image_.height; ++k) {
            const int y = BitmapRow(k);
            uint8_t* alphas = mask_ ? mask_->RowPointer(y) : nullptr;
            for (int x = 0; x < image_.width; ++x) {
                const bool transparent = IsTransparent(x, k);
                if (alphas) alphas[x] = transparent ? 0 : 255;
                if (!transparent || keep_colors) continue;
                if (image_.bits != 1) {
                    bitmap_.Row<TRGB>(y)[x] = image_.background;
                } else if (white) {
                    uint8_t* bits = bitmap_.RowPointer(y);
                    WriteBitMSB(bits, x, !TestBitMSB(bits, x));
                }
            }
        }
    }

    TStream& in_;
    const Image& image_;
    TRasterBitmap& bitmap_;
    TRasterMask* mask_;
    Bytes and_mask_;
};

std::vector<TRGB> ReadPalette(TStream& in, int count) {
    Bytes entries(4 * count);
    entries.resize(in.Read(entries.data(), entries.size()) / 4 * 4);
    std::vector<TRGB> palette(entries.size() / 4);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = MakeRGB(entries[4 * i + 2], entries[4 * i + 1], entries[4 * i]);
    return palette;
}

void Decode(TStream& in, const Image& image, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
            const ICOReadOptions& options) {
    // Below 32 bits, the mask that follows the colours is needed too, at a bit for each pixel.
    const int64_t most_pixels = in.Remaining() * 8 / (image.bits + (image.bits < 32 ? 1 : 0));
    if (!AdmitReadSize(params, image.width, image.height, most_pixels) ||
        !AllocateReadTarget(bitmap, image.width, image.height, image.bits == 1 ? ra1g : ra24RGB, params))
        return progress.Abort();
    TRasterMask* mask = nullptr;
    if (options.AlphaMask) {
        mask = &options.AlphaMask->emplace(image.width, image.height, 8);
        mask->Fill(255);
        // The rows are written directly from here on; the mark would otherwise call the transparency opaque.
        mask->Full = false;
    }
    if (!IconDecoder(in, image, bitmap, mask).Decode()) progress.Abort();
}

/// Keeps only a mask with some transparency.
void DropOpaqueMask(const ICOReadOptions& options) {
    if (!options.AlphaMask || !options.AlphaMask->has_value()) return;
    TRasterMask& mask = **options.AlphaMask;
    mask.RecalcBoundingBox();
    mask.CheckFull();
    if (mask.Full) options.AlphaMask->reset();
}

/// Modern icons hold their largest images as PNG files, with an alpha channel of their own.
void ReadPNGImage(TStream& in, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                  const ICOReadOptions& options) {
    ReadPNGStream(in, bitmap, params, progress, options.ParamsOnly);
    if (options.ParamsOnly || !bitmap.HasAlphaChannel()) return;
    const TRasterBitmap& alpha = *bitmap.AlphaChannel();
    if (options.AlphaMask) {
        TRasterMask& mask = options.AlphaMask->emplace(alpha.Width(), alpha.Height(), 8);
        for (int y = 0; y < alpha.Height(); ++y) std::copy_n(alpha.RowPointer(y), alpha.Width(), mask.RowPointer(y));
        DropOpaqueMask(options);
    }
    bitmap.RemoveAlphaChannel();
}

bool StartsWithPNG(TStream& in) {
    const PositionRestorer restorer(in);
    std::string head(kPNGSignature.size(), '\0');
    return in.Read(head.data(), head.size()) == head.size() && head == kPNGSignature;
}

/// The order in which images are numbered: entries of 256 pixels last, so that older numbers stay.
std::vector<const Entry*> Numbered(const std::vector<Entry>& entries) {
    std::vector<const Entry*> order;
    for (const Entry& entry : entries)
        if (entry.Width != 0 && entry.Height != 0) order.push_back(&entry);
    for (const Entry& entry : entries)
        if (entry.Width == 0 || entry.Height == 0) order.push_back(&entry);
    return order;
}

int SideOf(uint8_t size_byte) { return size_byte == 0 ? kLargeSide : size_byte; }

void ReportSizes(const std::vector<const Entry*>& order, TIOParamsVals& params) {
    params.ICOSizes.fill({});
    for (size_t k = 0; k < order.size() && k < params.ICOSizes.size(); ++k) {
        const Entry& entry = *order[k];
        params.ICOSizes[k] = {SideOf(entry.Width), SideOf(entry.Height)};
        params.ICOBitCount[k] = entry.BitCount != 0     ? entry.BitCount
                                : entry.ColorCount != 0 ? CeilLog2(entry.ColorCount)
                                                        : 24;
    }
}

/// Palette images have one sample of their depth; deeper ones three colours of 8 bits, and alpha at 32 bits.
void ReportDepth(int bits, TIOParamsVals& params) {
    params.BitsPerSample = bits <= 8 ? bits : 8;
    params.SamplesPerPixel = bits <= 8 ? 1 : bits == 32 ? 4 : 3;
}

/// Answers whether the pixels of the image are read.
bool IsDecodable(const Image& image, const DibHeader& header) {
    constexpr std::array<int, 5> kDecodedDepths{1, 4, 8, 24, 32};
    return image.width > 0 && image.height > 0 && header.Compression == 0 &&
           std::ranges::find(kDecodedDepths, image.bits) != kDecodedDepths.end();
}

void ReportHeader(const Image& image, const DibHeader& header, TIOParamsVals& params) {
    SetDpiFromPixelsPerMetre(params, std::max(header.XPixelsPerMetre, 0), std::max(header.YPixelsPerMetre, 0));
    params.ColorMap = image.palette;
    params.Width = image.width;
    params.Height = image.height;
}

/// The size that the entry gives, unless the bitmap header plainly knows better.
TSize IconSize(const Entry& entry, const DibHeader& header) {
    constexpr int kMostTrustedSide = 2048;
    TSize size{entry.Width != 0 ? entry.Width : header.Width, entry.Height != 0 ? entry.Height : header.Height / 2};
    if (entry.Width != 0 && entry.Width != header.Width && header.Width > 0 && header.Width < kMostTrustedSide &&
        header.Height < kMostTrustedSide)
        size = {header.Width, header.Height / 2};
    return size;
}

void ReadIcon(TStream& in, int64_t start, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
              const ICOReadOptions& options) {
    const std::optional<std::vector<Entry>> entries = ReadDirectory(in, kIcon);
    if (!entries) return progress.Abort();
    const int index = params.ICOImageIndex;
    if (index < 0 || index >= int(entries->size())) return;
    const std::vector<const Entry*> order = Numbered(*entries);
    ReportSizes(order, params);
    const Entry& entry = *order[index];
    in.SetPosition(start + entry.DataOffset);
    if (StartsWithPNG(in)) return ReadPNGImage(in, bitmap, params, progress, options);

    const std::optional<DibHeader> header = ReadDibHeader(in);
    if (!header) return progress.Abort();
    Image image;
    image.bits = header->BitCount != 0 ? header->BitCount : entry.BitCount;
    if (image.bits == 0 && entry.ColorCount != 0) image.bits = CeilLog2(entry.ColorCount);
    if (image.bits <= 0) return progress.Abort();
    ReportDepth(image.bits, params);
    const TSize size = IconSize(entry, *header);
    image.width = size.Width;
    image.height = size.Height;
    if (image.bits <= 8) image.palette = ReadPalette(in, 1 << image.bits);
    image.background = params.ICOBackground;
    ReportHeader(image, *header, params);
    if (options.ParamsOnly) return;
    if (!IsDecodable(image, *header)) return progress.Abort();
    Decode(in, image, bitmap, params, progress, options);
    DropOpaqueMask(options);
}

void ReadCursor(TStream& in, int64_t start, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                const ICOReadOptions& options) {
    const std::optional<std::vector<Entry>> entries = ReadDirectory(in, kCursor);
    if (!entries) return progress.Abort();
    const int index = params.CURImageIndex;
    if (index < 0 || index >= int(entries->size())) return;
    const Entry& entry = (*entries)[index];
    in.SetPosition(start + entry.DataOffset);
    params.CURHotSpotX = entry.Planes;
    params.CURHotSpotY = entry.BitCount;
    // Cursors hold PNG files as icons do.
    if (StartsWithPNG(in)) return ReadPNGImage(in, bitmap, params, progress, options);
    const std::optional<DibHeader> header = ReadDibHeader(in);
    if (!header) return progress.Abort();
    Image image;
    image.width = entry.Width != 0 ? entry.Width : header->Width;
    image.height = entry.Height != 0 ? entry.Height : header->Height / 2;
    image.bits = header->BitCount != 0 ? header->BitCount : entry.ColorCount != 0 ? CeilLog2(entry.ColorCount) : 0;
    if (image.bits <= 0) return progress.Abort();
    // Cursors of 24 and 32 bits are read as icons of those depths are.
    ReportDepth(image.bits, params);
    if (image.bits <= 8) {
        const int colors = entry.ColorCount == 0 ? 1 << image.bits : entry.ColorCount == 255 ? 256 : entry.ColorCount;
        image.palette = ReadPalette(in, colors);
    }
    image.background = params.CURBackground;
    ReportHeader(image, *header, params);
    if (options.ParamsOnly) return;
    if (!IsDecodable(image, *header)) return progress.Abort();
    Decode(in, image, bitmap, params, progress, options);
}

bool IsIconStream(TStream& stream, IconType type) {
    const PositionRestorer restorer(stream);
    const int64_t start = stream.Position();
    constexpr int64_t kSmallest = 22;
    if (stream.Size() - start <= kSmallest) return false;
    const std::optional<std::vector<Entry>> entries = ReadDirectory(stream, type);
    if (!entries) return false;
    for (size_t i = 0; i < entries->size(); ++i) {
        const Entry& entry = (*entries)[i];
        const uint64_t after_entry = kDirectoryHeaderSize + kEntrySize * (i + 1);
        if (entry.Reserved != 0 || entry.DataSize == 0 || entry.DataOffset < after_entry) return false;
    }
    return true;
}

}  // namespace

bool IsICOStream(TStream& stream) { return IsIconStream(stream, kIcon); }

bool IsCURStream(TStream& stream) { return IsIconStream(stream, kCursor); }

void ReadICOStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const ICOReadOptions& options) {
    if (options.AlphaMask) options.AlphaMask->reset();
    const int64_t start = stream.Position();
    char head[2] = {};
    const bool is_bitmap = stream.Read(head, 2) == 2 && head[0] == 'B' && head[1] == 'M';
    stream.SetPosition(start);
    if (is_bitmap) {
        return ReadBMPStream(
            stream, bitmap, params, progress,
            {.DataLength = stream.Size() - start, .ParamsOnly = options.ParamsOnly, .AlphaMask = options.AlphaMask});
    }
    ReadIcon(stream, start, bitmap, params, progress, options);
}

void ReadCURStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const ICOReadOptions& options) {
    if (options.AlphaMask) options.AlphaMask->reset();
    ReadCursor(stream, stream.Position(), bitmap, params, progress, options);
}

}  // namespace reelpost::image
