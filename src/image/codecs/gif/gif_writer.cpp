#include <algorithm>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/gif/gif.h"
#include "image/codecs/gif/gif_format.h"
#include "image/codecs/gif/gif_lzw.h"
#include "image/core/pixels/bits.h"
#include "platform/base/atomic_file.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image {
namespace {

using namespace gif;

constexpr int kLongestSide = 0xFFFF;
/// Pixels less opaque than this are left out.
constexpr uint8_t kLeastOpaque = 128;

/// The alpha channel of `bitmap` if some pixel of it is to be left out.
const TRasterBitmap* ClearPixels(const TRasterBitmap& bitmap) {
    const TRasterBitmap* alpha = bitmap.AlphaChannel();
    if (!alpha) return nullptr;
    for (int y = 0; y < alpha->Height(); ++y) {
        const uint8_t* alphas = alpha->RowPointer(y);
        if (std::any_of(alphas, alphas + alpha->Width(), [](uint8_t value) { return value < kLeastOpaque; }))
            return alpha;
    }
    return nullptr;
}

/// An image as a colour table and rows of indexes. When some pixels are left out, the last index is the transparent
/// one.
class GifImage {
public:
    GifImage(const TRasterBitmap& bitmap, int bits) : alpha_(ClearPixels(bitmap)), bits_(std::clamp(bits, 1, 8)) {
        if (bits_ == 1) {
            bilevel_.emplace(bitmap);
            table_ = {kBlack, kWhite};
            // One bit leaves no room for a transparent entry.
            if (alpha_) bits_ = 2;
        } else {
            indexed_.emplace(bitmap, (1 << bits_) - (alpha_ ? 1 : 0));
            table_.assign(indexed_->Palette().begin(), indexed_->Palette().end());
        }
        table_.resize(1 << bits_);
    }

    bool LeavesPixelsOut() const { return alpha_ != nullptr; }
    int Bits() const { return bits_; }
    std::span<const TRGB> Table() const { return table_; }

    uint8_t IndexOf(TRGB color) const {
        return indexed_ ? indexed_->IndexOf(color) : NearestPaletteIndex(Table().first(2), color);
    }
    uint8_t TransparentIndex(TRGB color) const { return alpha_ ? table_.size() - 1 : IndexOf(color); }

    ByteSpan Row(int y) {
        const ByteSpan indexes = indexed_ ? indexed_->Row(y) : BilevelRow(y);
        if (!alpha_) return indexes;
        const uint8_t* alphas = alpha_->RowPointer(y);
        row_.resize(indexes.size());
        for (size_t x = 0; x < indexes.size(); ++x) row_[x] = alphas[x] < kLeastOpaque ? table_.size() - 1 : indexes[x];
        return row_;
    }

private:
    ByteSpan BilevelRow(int y) {
        const uint8_t* bits = bilevel_->Bits().RowPointer(y);
        row_.resize(bilevel_->Bits().Width());
        for (size_t x = 0; x < row_.size(); ++x) row_[x] = TestBitMSB(bits, x);
        return row_;
    }

    const TRasterBitmap* alpha_;
    int bits_;
    std::optional<BilevelImage> bilevel_;
    std::optional<IndexedRows> indexed_;
    std::vector<TRGB> table_;
    Bytes row_;
};

bool FitsScreen(int position, int size) { return position >= 0 && size > 0 && size <= kLongestSide - position; }

void WriteScreen(ByteWriter& out, const GifImage& image, TSize size, const TGIFParams& params) {
    const std::string version = params.GIFVersion.size() < kVersionLength ? TGIFParams().GIFVersion : params.GIFVersion;
    out.WriteText(version.substr(0, kVersionLength));
    out.Write<uint16_t>(params.GIFXPos + size.Width);
    out.Write<uint16_t>(params.GIFYPos + size.Height);
    out.Write<uint8_t>(kHasColorTable | (image.Bits() - 1) << 4 | (image.Bits() - 1));
    out.Write<uint8_t>(image.IndexOf(params.GIFBackground));
    out.Write<uint8_t>(0);  // Square pixels.
    for (TRGB color : image.Table()) out.WriteBytes(std::array{color.R, color.G, color.B});
}

void WriteGraphicControl(ByteWriter& out, const GifImage& image, const TGIFParams& params) {
    out.WriteBytes(std::array<uint8_t, 3>{kExtension, kGraphicControlLabel, 4});
    out.Write<uint8_t>((params.GIFTransparent ? kTransparent : 0) | (params.GIFDisposalMethod & kDisposalMask)
                                                                        << kDisposalShift);
    out.Write<uint16_t>(params.GIFDelayTime);
    out.Write<uint8_t>(image.TransparentIndex(params.GIFTransparentColor));
    out.Write<uint8_t>(0);
}

void WriteImageDescriptor(ByteWriter& out, TSize size, const TGIFParams& params) {
    out.Write<uint8_t>(kImage);
    for (int value : {params.GIFXPos, params.GIFYPos, size.Width, size.Height}) out.Write<uint16_t>(value);
    out.Write<uint8_t>(params.GIFInterlaced ? kInterlaced : 0);
}

void WritePixels(TStream& stream, GifImage& image, TSize size, bool interlaced, TGIFLZWCompressor hook) {
    if (hook == GIFLZWCompress) {
        // The built-in coder does without a copy of the whole image.
        GIFImageDataWriter writer(stream, image.Bits());
        for (int y : StoredRowOrder(size.Height, interlaced)) writer.Write(image.Row(y));
        return writer.Finish();
    }
    Bytes indexes(int64_t{size.Width} * size.Height);
    for (int64_t y = 0; y < size.Height; ++y) std::ranges::copy(image.Row(y), indexes.begin() + y * size.Width);
    hook(stream, size.Height, size.Width, interlaced, indexes.data(), image.Bits());
}

Bytes CommentsAndTrailer(const std::vector<std::string>& lines) {
    Bytes bytes{kExtension, kCommentLabel};
    for (const std::string& line : lines) AppendSubBlocks(bytes, AsBytes(line));
    bytes.push_back(0);
    bytes.push_back(kTrailer);
    return bytes;
}

}  // namespace

void WriteGIFStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    progress.Report(0);
    const auto hook = params.GIFLZWCompressor ? params.GIFLZWCompressor : DefaultGIFLZWCompressor;
    const bool fits = FitsScreen(params.GIFXPos, bitmap.Width()) && FitsScreen(params.GIFYPos, bitmap.Height());
    if (progress.Aborted() || !hook || !fits || bitmap.HasNoImage()) return progress.Abort();

    GifImage image(bitmap, params.BitsPerSample);
    // An alpha channel says which pixels are clear, also when it says that none is.
    if (bitmap.HasAlphaChannel()) params.GIFTransparent = image.LeavesPixelsOut();
    progress.Report(30);
    if (progress.Aborted()) return;

    ByteWriter header;
    WriteScreen(header, image, bitmap.Size(), params);
    WriteGraphicControl(header, image, params);
    WriteImageDescriptor(header, bitmap.Size(), params);
    AbortOnShortWrite out(stream, *progress.Aborting);
    out.WriteBytes(header.Data());
    progress.Report(70);
    if (progress.Aborted()) return;

    WritePixels(out, image, bitmap.Size(), params.GIFInterlaced, hook);
    out.WriteBytes(CommentsAndTrailer(params.GIFComments));
    progress.Report(100);
}

void WriteGIFFile(const std::filesystem::path& path, const TRasterBitmap& bitmap, TIOParamsVals& params,
                  TProgressRecord& progress) {
    AtomicFile file(path);
    WriteGIFStream(file, bitmap, params, progress);
    if (!progress.Aborted()) file.Commit();
}

}  // namespace reelpost::image
