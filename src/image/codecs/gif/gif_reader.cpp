#include <algorithm>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/indexed_target.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/gif/gif.h"
#include "image/codecs/gif/gif_format.h"
#include "image/codecs/gif/gif_lzw.h"
#include "image/core/support/stream_io.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

using namespace gif;

constexpr size_t kScreenDescriptorSize = 13;
constexpr size_t kImageDescriptorSize = 9;
constexpr size_t kGraphicControlSize = 6;

static_assert(kMostGIFPixelsPerByte == kCodeCount * 8 / kWidestCode + 1);

struct ColorTable {
    TRGB At(size_t index) const { return index < Colors.size() ? Colors[index] : kBlack; }

    int Bits = 1;
    /// Empty when the file has no such table.
    std::vector<TRGB> Colors;
};

struct GraphicControl {
    uint8_t Flags = 0;
    uint16_t Delay = 0;
    uint8_t TransparentIndex = 0;
};

}  // namespace

namespace gif {

class GifReader {
public:
    GifReader(TStream& stream, TIOParamsVals& params, TProgressRecord& progress)
        : in_(stream), params_(params), progress_(progress), wanted_(params.GIFImageIndex) {}

    bool ReadScreen() {
        const Bytes bytes = ReadUpTo(kScreenDescriptorSize);
        if (bytes.size() < kScreenDescriptorSize || !AsText(bytes).starts_with("GIF")) return false;
        ByteReader fields(bytes);
        params_.GIFVersion = fields.ReadText(kVersionLength);
        params_.GIFScreenWidth = fields.Read<uint16_t>();
        params_.GIFScreenHeight = fields.Read<uint16_t>();
        global_table_ = ReadColorTable(fields.Read<uint8_t>());
        const auto background = fields.Read<uint8_t>();
        if (!global_table_.Colors.empty()) params_.GIFBackground = global_table_.At(background);
        params_.GIFAspectRatio = fields.Read<uint8_t>();
        params_.SetDpiX(DefaultDpiX);
        params_.SetDpiY(DefaultDpiY);
        params_.SamplesPerPixel = 1;
        return in_.Remaining() > 0;
    }

    /// Answers the number of images. Without a bitmap only parameters are read.
    int ReadBlocks(TRasterBitmap* bitmap, std::optional<TRasterMask>* mask) {
        for (uint8_t kind; !progress_.Aborted() && (kind = ReadByte(kTrailer)) != kTrailer;) {
            if (kind == kExtension) ReadExtension();
            if (kind == kImage) ReadImage(bitmap, mask);
        }
        return count_;
    }

    /// Reads up to and with the next image. False when the file ends first.
    bool ReadNextImage(TRasterBitmap& bitmap, std::optional<TRasterMask>* mask) {
        wanted_ = count_;
        control_ = {};
        collect_comments_ = false;
        for (uint8_t kind; !progress_.Aborted() && (kind = ReadByte(kTrailer)) != kTrailer;) {
            if (kind == kExtension) ReadExtension();
            if (kind == kImage) {
                ReadImage(&bitmap, mask);
                return count_ > wanted_;
            }
        }
        return false;
    }

private:
    uint8_t ReadByte(uint8_t at_end = 0) {
        uint8_t byte;
        return in_.Read(&byte, 1) == 1 ? byte : at_end;
    }

    Bytes ReadUpTo(size_t count) {
        Bytes bytes;
        AppendFromStream(bytes, in_, count);
        return bytes;
    }

    ColorTable ReadColorTable(uint8_t flags) {
        ColorTable table{.Bits = (flags & kTableBitsMask) + 1};
        if ((flags & kHasColorTable) == 0) return table;
        const Bytes rgb = ReadUpTo(3 << table.Bits);
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) table.Colors.push_back(MakeRGB(rgb[i], rgb[i + 1], rgb[i + 2]));
        return table;
    }

    void ReadExtension() {
        const uint8_t label = ReadByte();
        if (label == kGraphicControlLabel && count_ == wanted_) return ReadGraphicControl();
        SubBlockReader blocks(in_);
        for (ByteSpan block; !(block = blocks.Next()).empty();) {
            const std::string_view text = AsText(block).substr(0, AsText(block).find('\0'));
            if (label == kCommentLabel && !text.empty() && collect_comments_) params_.GIFComments.emplace_back(text);
        }
    }

    void ReadGraphicControl() {
        const Bytes bytes = ReadUpTo(kGraphicControlSize);
        if (bytes.size() < kGraphicControlSize) return;
        ByteReader fields(bytes);
        fields.Skip(1);  // The size, which is always four.
        control_ = {fields.Read<uint8_t>(), fields.Read<uint16_t>(), fields.Read<uint8_t>()};
    }

    void ReadImage(TRasterBitmap* bitmap, std::optional<TRasterMask>* mask) {
        const Bytes descriptor = ReadUpTo(kImageDescriptorSize);
        if (descriptor.size() < kImageDescriptorSize) return;
        const uint8_t flags = descriptor.back();
        const ColorTable local_table = ReadColorTable(flags);
        const ColorTable& table = flags & kHasColorTable ? local_table : global_table_;
        if (count_++ == wanted_) {
            progress_.Report(30);
            if (progress_.Aborted()) return;
            ReportImage(ByteReader(descriptor), table);
            if (bitmap) return ReadPixels(*bitmap, mask, table);
        }
        ReadByte();
        SubBlockReader(in_).SkipRest();
    }

    void ReportImage(ByteReader descriptor, const ColorTable& table) {
        params_.GIFXPos = descriptor.Read<uint16_t>();
        params_.GIFYPos = descriptor.Read<uint16_t>();
        params_.Width = descriptor.Read<uint16_t>();
        params_.Height = descriptor.Read<uint16_t>();
        params_.GIFInterlaced = descriptor.Read<uint8_t>() & kInterlaced;
        params_.GIFDelayTime = control_.Delay;
        params_.GIFTransparent = control_.Flags & kTransparent;
        params_.GIFTransparentColor = table.At(control_.TransparentIndex);
        params_.GIFDisposalMethod = control_.Flags >> kDisposalShift & kDisposalMask;
        params_.BitsPerSample = table.Bits;
        params_.ColorMap = table.Colors;
        params_.ColorMap.resize(1 << table.Bits);
    }

    void ReadPixels(TRasterBitmap& bitmap, std::optional<TRasterMask>* mask, const ColorTable& table) {
        const int width = params_.Width, height = params_.Height;
        if (width == 0 || height == 0 ||
            !AdmitReadSize(params_, width, height, in_.Remaining() * kMostGIFPixelsPerByte))
            return progress_.Abort();
        PixelMemory indexes(width, height, alcHeapOrGlobal);
        const GIFDataState state = Decompress(indexes.Data());
        if (state == GIFDataState::kDamaged) return progress_.Abort();
        progress_.Report(70);
        if (progress_.Aborted()) return;

        const bool bilevel = table.Colors == std::vector{kBlack, kWhite};
        const TRasterPixelFormat format = bilevel ? ra1g : params_.NativePixelFormat ? ra8p : ra24RGB;
        if (!AllocateReadTarget(bitmap, width, height, format, params_)) return progress_.Abort();
        if (mask) *mask = TransparencyOf({indexes.Data(), static_cast<size_t>(width) * height});

        IndexedTarget target(bitmap, table.Colors, table.Bits);
        if (params_.GIFTransparent) target.Allow(control_.TransparentIndex);
        for (int64_t y = 0; y < height; ++y) {
            target.PutRow(y, {indexes.Data() + y * width, static_cast<size_t>(width)});
            indexes.DiscardFront((y + 1) * width);
        }
        if (state == GIFDataState::kCutShort || target.MetUnknownIndex()) progress_.Abort();
    }

    GIFDataState Decompress(uint8_t* indexes) {
        const auto hook = params_.GIFLZWDecompressor ? params_.GIFLZWDecompressor : DefaultGIFLZWDecompressor;
        // A hook has no way to say that pixels are missing.
        if (hook == GIFLZWDecompress)
            return ReadGIFImageData(in_, params_.Height, params_.Width, params_.GIFInterlaced, indexes);
        const int64_t start = in_.Position();
        if (hook) hook(in_, params_.Height, params_.Width, params_.GIFInterlaced, indexes);
        return in_.Position() == start ? GIFDataState::kDamaged : GIFDataState::kComplete;
    }

    std::optional<TRasterMask> TransparencyOf(ByteSpan indexes) const {
        const uint8_t clear = control_.TransparentIndex;
        if (!params_.GIFTransparent || std::ranges::find(indexes, clear) == indexes.end()) return std::nullopt;
        TRasterMask mask(params_.Width, params_.Height, 8);
        for (int64_t y = 0; y < mask.Height(); ++y) {
            std::ranges::transform(indexes.subspan(y * mask.Width(), mask.Width()), mask.RowPointer(y),
                                   [clear](uint8_t index) { return index == clear ? 0 : 255; });
        }
        mask.RecalcBoundingBox();
        return mask;
    }

    ReadAhead in_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    int wanted_;
    int count_ = 0;
    bool collect_comments_ = true;
    ColorTable global_table_;
    GraphicControl control_;
};

}  // namespace gif

using gif::GifReader;

GIFImageSequence::GIFImageSequence(TStream& stream, TIOParamsVals& params, TProgressRecord& progress)
    : reader_(std::make_unique<GifReader>(stream, params, progress)) {
    if (!reader_->ReadScreen()) progress.Abort();
}

GIFImageSequence::~GIFImageSequence() = default;

bool GIFImageSequence::ReadNext(TRasterBitmap& bitmap, std::optional<TRasterMask>* mask) {
    return reader_->ReadNextImage(bitmap, mask);
}

int ReadGIFStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                  bool params_only, std::optional<TRasterMask>* mask) {
    progress.Report(0);
    GifReader reader(stream, params, progress);
    if (progress.Aborted() || !reader.ReadScreen()) {
        progress.Abort();
        return 0;
    }
    const int count = reader.ReadBlocks(params_only ? nullptr : &bitmap, mask);
    params.SetImageCount(count);
    if (count == 0 && !params_only) progress.Abort();
    if (!progress.Aborted()) progress.Report(100);
    return count;
}

}  // namespace reelpost::image
