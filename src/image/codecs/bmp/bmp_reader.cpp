#include <algorithm>
#include <array>

#include "image/codecs/bmp/bmp_header.h"
#include "image/codecs/bmp/bmp_run_length.h"
#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/indexed_target.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/common/row_progress.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

using namespace bmp;

/// Widens the bits under a mask to a byte, repeating them below themselves as other readers do, so that full scale
/// is 255. Bits beyond eight are dropped from the bottom.
class Channel {
public:
    explicit Channel(uint32_t mask)
        : mask_(mask), low_(mask == 0 ? 0 : std::countr_zero(mask)), width_(BitFieldWidth(mask)) {
        if (width_ == 0 || width_ > 8) return;
        for (unsigned value = 0; value < (1u << width_); ++value) {
            unsigned level = 0;
            for (int shift = 8 - width_; shift > -width_; shift -= width_)
                level |= shift >= 0 ? value << shift : value >> -shift;
            levels_[value] = level;
        }
    }

    uint8_t Of(uint32_t pixel) const {
        const uint32_t value = (pixel & mask_) >> low_;
        return width_ > 8 ? value >> (width_ - 8) : levels_[value & 0xFF];
    }

private:
    uint32_t mask_;
    int low_, width_;
    /// By the value under a mask of eight bits or fewer. A mask with gaps counts its lowest run of bits.
    std::array<uint8_t, 256> levels_{};
};

/// Two colours that `ra1g` holds as they are: black and white, in either order.
bool IsBilevel(const std::vector<TRGB>& palette) {
    return palette == std::vector{kBlack, kWhite} || palette == std::vector{kWhite, kBlack};
}

void ReportHeader(const Header& header, TIOParamsVals& params) {
    params.BMPVersion = header.Version;
    params.Width = header.Width;
    params.Height = header.Height;
    params.ColorMap = header.Palette;
    SetDpiFromPixelsPerMetre(params, header.XPixelsPerMetre, header.YPixelsPerMetre);
    if (header.Compression <= kBitFields) params.BMPCompression = header.IsRunLength() ? bcRunLength : bcNone;
    // The layout follows the depth alone, also when the compression cannot go with it.
    if (!header.HasKnownDepth()) return;
    params.BitsPerSample = header.BitCount == 16 ? 5 : std::min(header.BitCount, 8);
    params.SamplesPerPixel = header.BitCount <= 8 ? 1 : header.BitCount == 32 ? 4 : 3;
}

class PixelReader {
public:
    PixelReader(TStream& stream, const Header& header, TRasterBitmap& bitmap, TProgressRecord& progress)
        : stream_(stream), header_(header), bitmap_(bitmap), progress_(progress) {}

    void Read(std::optional<TRasterMask>* alpha) {
        const bool with_alpha = alpha && header_.Masks.Alpha != 0;
        switch (header_.BitCount) {
            case 1: return IsBilevel(header_.Palette) ? ReadAsStored() : ReadIndexed();
            case 4:
            case 8: return ReadIndexed();
            case 16: return with_alpha ? ReadWithAlpha<uint16_t>(*alpha) : ReadMasked<uint16_t>(nullptr);
            case 32: return with_alpha ? ReadWithAlpha<uint32_t>(*alpha) : ReadMasked<uint32_t>(nullptr);
            default: return ReadAsStored();
        }
    }

private:
    /// In the file's order. `read_row(y)` answers whether the row was all there.
    template <typename ReadRow>
    void ForEachRow(ReadRow read_row) {
        RowProgress rows(progress_, header_.Height);
        for (int i = 0; i < header_.Height; ++i) {
            rows.Reach(i);
            if (progress_.Aborted() || !read_row(header_.TopDown ? i : header_.Height - 1 - i))
                return progress_.Abort();
        }
    }

    size_t StoredBytes() const { return PixelBytes(header_.Width, header_.BitCount); }

    /// A file may end without its last row's padding.
    bool ReadStoredRow(uint8_t* row) {
        if (stream_.Read(row, StoredBytes()) < StoredBytes()) return false;
        stream_.Seek(CalcRowLen(header_.Width, header_.BitCount) - StoredBytes(), soCurrent);
        return true;
    }

    void ReadAsStored() {
        const bool white_first = header_.BitCount == 1 && header_.Palette == std::vector{kWhite, kBlack};
        ForEachRow([&](int y) {
            uint8_t* row = bitmap_.RowToOverwrite(y);
            const bool complete = ReadStoredRow(row);
            if (white_first) InvertBytes(row, StoredBytes());
            return complete;
        });
    }

    bool ReadStoredIndexes(Bytes& indexes) {
        if (!ReadStoredRow(indexes.data())) return false;
        if (header_.BitCount == 4) {
            for (size_t x = indexes.size(); x-- > 0;) indexes[x] = NibbleOf(indexes[x / 2], x);
        } else if (header_.BitCount == 1) {
            for (size_t x = indexes.size(); x-- > 0;) indexes[x] = TestBitMSB(indexes.data(), x);
        }
        return true;
    }

    void ReadIndexed() {
        IndexedTarget target(bitmap_, header_.Palette, header_.BitCount);
        BMPRunLengthDecoder decoder(stream_, header_.DataLength, header_.BitCount);
        Bytes indexes(header_.Width);
        ForEachRow([&](int y) {
            const bool complete = header_.IsRunLength() ? decoder.ReadRow(indexes) : ReadStoredIndexes(indexes);
            if (complete) target.PutRow(y, indexes);
            return complete;
        });
        if (header_.IsRunLength()) decoder.Finish();
        if (target.MetUnknownIndex()) progress_.Abort();
    }

    /// Fills `mask` too, if it is given.
    template <typename Word>
    void ReadMasked(TRasterMask* mask) {
        const ChannelMasks& masks = header_.Masks;
        const Channel red(masks.Red), green(masks.Green), blue(masks.Blue), alpha(masks.Alpha);
        Bytes stored(StoredBytes());
        ForEachRow([&](int y) {
            if (!ReadStoredRow(stored.data())) return false;
            TRGB* colors = bitmap_.Row<TRGB>(y);
            uint8_t* alphas = mask ? mask->RowPointer(y) : nullptr;
            for (size_t x = 0; x < stored.size() / sizeof(Word); ++x) {
                const auto pixel = Load<Word>(&stored[x * sizeof(Word)]);
                colors[x] = MakeRGB(red.Of(pixel), green.Of(pixel), blue.Of(pixel));
                if (alphas) alphas[x] = alpha.Of(pixel);
            }
            return true;
        });
    }

    template <typename Word>
    void ReadWithAlpha(std::optional<TRasterMask>& alpha) {
        TRasterMask& mask = alpha.emplace(header_.Width, header_.Height, 8);
        ReadMasked<Word>(&mask);
        mask.RecalcBoundingBox();
        mask.CheckFull();
        // Programs that know nothing of alpha leave it at zero.
        if (mask.IsEmpty() || mask.Full) alpha.reset();
    }

    TStream& stream_;
    const Header& header_;
    TRasterBitmap& bitmap_;
    TProgressRecord& progress_;
};

/// Two bytes repeat a pixel 255 times at most. Codes that skip pixels, or end the bitmap early, could make any number
/// from a few bytes; a picture is held to what full runs would make of its bytes all the same.
constexpr int64_t kMostRunLengthPixelsPerByte = 128;

/// The pixels of the rows that the runs make in full, unpacked into one row to see. A file whose runs end early
/// holds less than it declares.
int64_t PixelsOfRuns(TStream& stream, const Header& header) {
    const PositionRestorer restorer(stream);
    BMPRunLengthDecoder decoder(stream, header.DataLength, header.BitCount);
    Bytes indexes(header.Width);
    int64_t rows = 0;
    while (rows < header.Height && !decoder.Ended() && decoder.ReadRow(indexes)) ++rows;
    return decoder.Ended() ? int64_t{header.Width} * header.Height : rows * header.Width;
}

bool Allocate(TStream& stream, TRasterBitmap& bitmap, const Header& header, int64_t bytes_left, TIOParamsVals& params) {
    const int64_t densest =
        header.IsRunLength() ? bytes_left * kMostRunLengthPixelsPerByte : bytes_left * 8 / header.BitCount;
    // The runs are unpacked only for a picture that their bytes could hold.
    const bool runs = header.IsRunLength() && IsPlausibleSize(header.Width, header.Height, densest);
    const int64_t most_pixels = runs ? PixelsOfRuns(stream, header) : densest;
    const TRasterPixelFormat format = header.BitCount == 1 && IsBilevel(header.Palette)  ? ra1g
                                      : header.BitCount <= 8 && params.NativePixelFormat ? ra8p
                                                                                         : ra24RGB;
    return AdmitReadSize(params, header.Width, header.Height, most_pixels) &&
           AllocateReadTarget(bitmap, header.Width, header.Height, format, params);
}

}  // namespace

void ReadBMPStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const BMPReadOptions& options) {
    ReadAhead in(stream);
    if (options.AlphaMask) options.AlphaMask->reset();
    const std::optional<Header> header = ReadHeader(in, options);
    if (!header) return progress.Abort();
    ReportHeader(*header, params);
    if (options.ParamsOnly || header->Width == 0 || header->Height == 0) return;
    if (!header->IsSupported() || !Allocate(in, bitmap, *header, in.Remaining(), params)) return progress.Abort();
    PixelReader(in, *header, bitmap, progress).Read(options.AlphaMask);
}

}  // namespace reelpost::image
