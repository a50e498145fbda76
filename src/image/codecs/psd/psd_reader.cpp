#include <algorithm>
#include <array>
#include <map>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/psd/psd.h"
#include "image/codecs/psd/psd_channels.h"
#include "image/core/streams/mem_stream.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

using namespace psd;

/// The least that a layer record takes: the rectangle, no channels, the blend fields and an empty extra block.
constexpr int64_t kSmallestRecord = 16 + 2 + 12 + 4;
/// What a stored byte can give at most, in pixels: a run of 128 bytes of 8 pixels each from two bytes.
constexpr int64_t kMostPixelsPerByte = 512;
constexpr size_t kThumbnailHeaderSize = 28;

struct Channel {
    int16_t id = 0;
    int64_t length = 0;
};

struct LayerRecord {
    TPSDLayer layer;
    std::vector<Channel> channels;
    TRect bounds, mask_bounds;
};

TRect ReadRect(ByteReader& in) {
    TRect rect;
    rect.Top = in.Read<int32_t>();
    rect.Left = in.Read<int32_t>();
    rect.Bottom = in.Read<int32_t>();
    rect.Right = in.Read<int32_t>();
    return rect;
}

int64_t RectWidth(const TRect& rect) { return int64_t(rect.Right) - rect.Left; }
int64_t RectHeight(const TRect& rect) { return int64_t(rect.Bottom) - rect.Top; }

class DocumentReader {
public:
    DocumentReader(TStream& in, TRasterBitmap* bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const PSDReadOptions& options, const Header& header)
        : in_(in),
          bitmap_(bitmap),
          params_(params),
          progress_(progress),
          options_(options),
          header_(header),
          layout_(LayoutOf(header.mode, header.depth)),
          load_layers_(options.LoadLayers) {}

    void Read() {
        ReportHeader();
        ReadColorModeData();
        ReadResources();
        if (options_.ParamsOnly) return;
        ReadLayerSection();
        if (ShouldReadMerged()) ReadMergedImage();
        if (!params_.NativePixelFormat) ConvertToColors();
        if (!missing_) return;
        // Unless its size was refused, the file holds less than it declares.
        if (params_.ReadRefusal == rrUnknown) params_.ReadRefusal = rrDamaged;
        progress_.Abort();
    }

private:
    void ReportHeader() {
        params_.Width = header_.width;
        params_.Height = header_.height;
        params_.BitsPerSample = header_.depth;
        params_.SamplesPerPixel = header_.channels;
        params_.SetDpiX(96);
        params_.SetDpiY(96);
    }

    Bytes ReadSection() {
        const int64_t length = in_.ReadValue<uint32_t>(std::endian::big);
        if (length > in_.Remaining()) missing_ = true;
        return in_.ReadBytes(std::min(length, in_.Remaining()));
    }

    void ReadColorModeData() {
        const Bytes data = ReadSection();
        if (data.size() == kPaletteSize) std::ranges::copy(data, palette_.emplace().begin());
    }

    void ReadResources() {
        const Bytes section = ReadSection();
        ByteReader in(section, std::endian::big);
        try {
            while (in.Remaining() >= 4 && in.ReadText(4) == "8BIM") {
                const uint16_t id = in.Read<uint16_t>();
                const uint8_t name_length = in.Read<uint8_t>();
                in.Skip(name_length + (name_length % 2 == 0 ? 1 : 0));
                const uint32_t size = in.Read<uint32_t>();
                // An empty resource is valid and says nothing.
                if (size > in.Remaining()) break;
                const ByteSpan data = in.ReadBytes(size);
                if (size % 2 != 0 && !in.AtEnd()) in.Skip(1);
                if (size > 0) HandleResource(id, data);
            }
        } catch (const EReadError&) {
            // A block that runs past the section ends the resources.
        }
    }

    void HandleResource(uint16_t id, ByteSpan data) {
        ByteReader in(data, std::endian::big);
        switch (id) {
            case riResolution:
                if (data.size() < 12) return;
                params_.SetDpiX(in.Read<uint32_t>() / 65536);
                in.Seek(8);
                params_.SetDpiY(in.Read<uint32_t>() / 65536);
                return;
            case riIPTC: params_.IPTCInfo.LoadFromBuffer(data); return;
            case riThumbnail: ReadThumbnail(data); return;
            case riICCProfile: params_.GetImageICCProfile().LoadFromBuffer(data); return;
            case riTransparencyIndex:
                if (data.size() >= 2) transparent_index_ = in.Read<uint16_t>();
                return;
            case riXMP: params_.XMPPacket.assign(AsText(data)); return;
            default: return;
        }
    }

    /// A thumbnail larger than the document, and than thumbnails are, is none: it would cost far more than the
    /// document.
    bool IsThumbnailSize(int64_t width, int64_t height) const {
        constexpr int64_t kLargestThumbnail = 256 * 256;
        return width * height <= std::max(int64_t(header_.width) * header_.height, kLargestThumbnail);
    }

    void ReadThumbnail(ByteSpan data) {
        if (data.size() <= kThumbnailHeaderSize) return;
        TRasterMemStream jpeg(data.subspan(kThumbnailHeaderSize));
        TIOParamsVals params;
        TProgressRecord progress;
        TRasterBitmap& thumbnail = params_.EXIFThumbnail ? *params_.EXIFThumbnail : params_.EXIFThumbnail.emplace();
        try {
            ReadJpegStream(jpeg, thumbnail, params, progress, {.ParamsOnly = true});
            if (!IsThumbnailSize(params.Width, params.Height)) progress.Abort();
            jpeg.SetPosition(0);
            if (!progress.Aborted()) ReadJpegStream(jpeg, thumbnail, params, progress);
        } catch (const Exception&) {
            progress.Abort();
        }
        if (progress.Aborted() || thumbnail.HasNoImage()) return;
        if (params_.GetThumbnail && bitmap_) {
            load_layers_ = false;
            bitmap_->Assign(thumbnail);
            thumbnail_taken_ = true;
        }
    }

    void ReadLayerSection() {
        const int64_t length = in_.ReadValue<uint32_t>(std::endian::big);
        const int64_t start = in_.Position(), end = start + length;
        if (length == 0) return;
        if (end > in_.Size()) missing_ = true;
        if (options_.Layers && length >= 6) {
            const int64_t info_length = in_.ReadValue<uint32_t>(std::endian::big);
            const int count = info_length >= 2 ? std::abs(in_.ReadValue<int16_t>(std::endian::big)) : 0;
            if (count > 0 && (count == 1 || load_layers_)) ReadLayers(count, std::min(end, in_.Size()));
        }
        in_.SetPosition(std::min(end, in_.Size()));
    }

    void ReadLayers(int count, int64_t end) {
        if (count > (end - in_.Position()) / kSmallestRecord) {
            missing_ = true;
            return;
        }
        std::vector<LayerRecord> records(count);
        for (LayerRecord& record : records) ReadRecord(record, end);
        for (int i = 0; i < count && !progress_.Aborted(); ++i) {
            ReadLayerChannels(records[i], end);
            progress_.Report(Trunc(double(i) / count * 100));
        }
        for (LayerRecord& record : records) KeepLayer(record);
    }

    void ReadRecord(LayerRecord& record, int64_t end) {
        const auto fixed = [&](int64_t size) {
            if (size > end - in_.Position()) throw EReadError("Stream read error");
            return in_.ReadBytes(size);
        };
        Bytes bytes = fixed(18);
        ByteReader in(bytes, std::endian::big);
        record.bounds = ReadRect(in);
        const int channels = in.Read<uint16_t>();
        bytes = fixed(int64_t(channels) * 6 + 16);
        in = ByteReader(bytes, std::endian::big);
        for (int i = 0; i < channels; ++i) {
            Channel& channel = record.channels.emplace_back();
            channel.id = in.Read<int16_t>();
            channel.length = in.Read<uint32_t>();
        }
        in.Skip(8);
        TPSDLayer& layer = record.layer;
        layer.Opacity = in.Read<uint8_t>();
        layer.CropToBackground = in.Read<uint8_t>() == 0;
        layer.Visible = (in.Read<uint8_t>() & 2) == 0;
        in.Skip(1);
        const Bytes extra = fixed(in.Read<uint32_t>());
        ReadExtraData(ByteReader(extra, std::endian::big), record);
    }

    static void ReadExtraData(ByteReader in, LayerRecord& record) {
        ByteReader mask = in.ReadBlock(in.Read<uint32_t>());
        if (mask.Remaining() >= 16) record.mask_bounds = ReadRect(mask);
        in.Skip(in.Read<uint32_t>());
        record.layer.Name.assign(in.ReadText(in.Read<uint8_t>()));
    }

    /// Each channel starts where the lengths of those before it say, whatever was read of them. Of channels that
    /// repeat an id, the last is the one that shows, so only that one is read.
    void ReadLayerChannels(LayerRecord& record, int64_t end) {
        std::map<int16_t, size_t> last_of_id;
        for (size_t i = 0; i < record.channels.size(); ++i) last_of_id[record.channels[i].id] = i;
        for (size_t i = 0; i < record.channels.size(); ++i) {
            const Channel& channel = record.channels[i];
            const int64_t start = in_.Position();
            if (last_of_id[channel.id] == i) ReadLayerChannel(record, channel, end);
            in_.SetPosition(std::min(start + channel.length, end));
        }
    }

    void ReadLayerChannel(LayerRecord& record, const Channel& channel, int64_t end) {
        const int64_t start = in_.Position();
        if (channel.length > end - start) missing_ = true;
        const bool is_mask = channel.id == kMaskChannel;
        const TRect& bounds = is_mask ? record.mask_bounds : record.bounds;
        TPSDLayer& layer = is_mask ? Mask(record) : record.layer;
        const Layout layout = is_mask ? Layout{ra8g, 1, false} : layout_;
        const bool placed = is_mask ? true : layout.IsColor(channel.id) || layout.IsAlpha(channel.id);
        // A length that runs past the section says nothing of what the file holds.
        const int64_t stored = std::min(channel.length, end - start);
        if (channel.length < 2 || stored < 2 || !placed) return;
        const int compression = in_.ReadValue<uint16_t>(std::endian::big);
        const TRect kept = KeptPart(bounds, layout.format);
        if (HoldsRows(stored - 2, compression, bounds) && AdmitPassedOver(compression, bounds, kept) &&
            Prepare(layer, kept, layout.format))
            ReadChannelRows(layer.Bitmap, channel, layout, compression, channel.length - 2, bounds, kept);
    }

    /// The bytes that a layer's image of `width` by `height` takes in the colours it ends in, with room for an alpha
    /// channel.
    int64_t LayerBytes(int64_t width, int64_t height, TRasterPixelFormat format) const {
        const bool to_colors = !params_.NativePixelFormat && format != ra1g;
        const int bits = std::max(BitCountOf(format), to_colors ? BitCountOf(ra24RGB) : 0);
        return (width * bits + 7) / 8 * height + width * height;
    }

    /// A layer is kept whole, also where it reaches past the document, so that it can be moved back into view and
    /// saved as it was; one that costs more than a picture of the document's size may is cut to what the document
    /// shows.
    TRect KeptPart(const TRect& bounds, TRasterPixelFormat format) const {
        const int64_t width = RectWidth(bounds), height = RectHeight(bounds);
        const int64_t canvas = std::min(int64_t{header_.width} * header_.height, kMostReadPixels);
        const int64_t most_bytes = (int64_t{64} << 20) + 20 * canvas;
        if (width <= 0 || height <= 0 ||
            (IsPlausibleSize(width, height, kMostReadPixels) && LayerBytes(width, height, format) <= most_bytes))
            return bounds;
        return OnCanvas(bounds);
    }

    /// The part of a rectangle that the document shows.
    TRect OnCanvas(const TRect& bounds) const {
        TRect shown;
        shown.Left = std::clamp(bounds.Left, 0, header_.width);
        shown.Top = std::clamp(bounds.Top, 0, header_.height);
        shown.Right = std::clamp(bounds.Right, shown.Left, header_.width);
        shown.Bottom = std::clamp(bounds.Bottom, shown.Top, header_.height);
        return shown;
    }

    /// Whether `stored` bytes of a channel's rows could hold those of its rectangle under `compression`. A rectangle
    /// out of proportion to them would otherwise cost the time and memory of an image the file does not hold.
    bool HoldsRows(int64_t stored, int compression, const TRect& bounds) {
        const int64_t width = RectWidth(bounds), height = RectHeight(bounds);
        if (width <= 0 || height <= 0) return true;
        if (header_.RowBytes(width) <= MostUnpackedBytes(stored, compression) / uint64_t(height)) return true;
        missing_ = true;
        return false;
    }

    TPSDLayer& Mask(LayerRecord& record) {
        if (!mask_of_.contains(&record)) {
            TPSDLayer& mask = *mask_of_.emplace(&record, std::make_unique<TPSDLayer>()).first->second;
            mask.IsMask = true;
            mask.Visible = false;
        }
        return *mask_of_[&record];
    }

    /// Allocates the channels' image on its first channel, and places the layer where the image lies. Each layer is
    /// held by the bytes of its own channels, which were found to make its rows: the layers of a document cost what
    /// their pixels do, however many there are.
    bool Prepare(TPSDLayer& layer, const TRect& kept, TRasterPixelFormat format) {
        TRasterBitmap& target = layer.Bitmap;
        const int64_t width = RectWidth(kept), height = RectHeight(kept);
        if (width <= 0 || height <= 0) return false;
        layer.PosX = kept.Left;
        layer.PosY = kept.Top;
        if (target.Width() == width && target.Height() == height && target.PixelFormat() == format) return true;
        if (!AllocateReadTarget(target, int(width), int(height), format, params_)) {
            missing_ = true;
            return false;
        }
        if (format == ra8p) SetPalette(target);
        return true;
    }

    /// Unpacks the rows of `bounds` down to the last that is kept, and keeps the part of each that is.
    void ReadChannelRows(TRasterBitmap& target, const Channel& channel, const Layout& layout, int compression,
                         int64_t data_length, const TRect& bounds, const TRect& shown) {
        ChannelRows rows(in_, header_, int(RectWidth(bounds)), int(RectHeight(bounds)), compression, data_length);
        if (!rows.IsKnownCompression()) {
            missing_ = true;
            return;
        }

        if (!rows.Skip(shown.Top - bounds.Top)) missing_ = true;
        const size_t bits_before = size_t(shown.Left - bounds.Left) * header_.depth;
        Bytes part;
        std::span<uint8_t> row;
        for (int y = 0; y < target.Height(); ++y) {
            if (!rows.Next(row)) missing_ = true;
            SpreadRow(ShownPart(row, bits_before, part), channel.id == kMaskChannel ? 0 : channel.id, y, layout,
                      header_, target, transparent_index_);
        }
    }

    /// Zip rows cannot be passed over without inflating them: the parts of layers that are not kept may together take
    /// the time of a picture of the document's size, and of what the file could hold in earnest.
    bool AdmitPassedOver(int compression, const TRect& bounds, const TRect& kept) {
        if (compression != ccZip && compression != ccZipPredicted) return true;
        const int64_t row_bytes = int64_t(header_.RowBytes(RectWidth(bounds)));
        const int64_t passed = row_bytes * (kept.Top - bounds.Top) +
                               (row_bytes - int64_t(header_.RowBytes(RectWidth(kept)))) * RectHeight(kept);
        if (passed > passed_over_left_) {
            params_.ReadRefusal = rrTooLarge;
            missing_ = true;
            return false;
        }
        passed_over_left_ -= passed;
        return true;
    }

    /// The row from its `bits_before`-th bit on, shifted into `part` where that falls inside a byte.
    static ByteSpan ShownPart(std::span<uint8_t> row, size_t bits_before, Bytes& part) {
        const size_t skipped = std::min(bits_before / 8, row.size());
        const int shift = int(bits_before % 8);
        if (shift == 0) return ByteSpan(row).subspan(skipped);
        part.assign(row.begin() + skipped, row.end());
        for (size_t i = 0; i < part.size(); ++i)
            part[i] = uint8_t(part[i] << shift | (i + 1 < part.size() ? part[i + 1] >> (8 - shift) : 0));
        return part;
    }

    void KeepLayer(LayerRecord& record) {
        const auto keep = [&](TPSDLayer& layer) {
            if (layer.Bitmap.HasNoImage()) return false;
            options_.Layers->push_back(std::move(layer));
            return true;
        };
        const bool kept = keep(record.layer);
        if (kept && mask_of_.contains(&record)) keep(*mask_of_[&record]);
    }

    bool ShouldReadMerged() const {
        const bool layers_loaded = load_layers_ && options_.Layers && !options_.Layers->empty();
        return !layers_loaded && bitmap_ && !(params_.GetThumbnail && thumbnail_taken_);
    }

    void ReadMergedImage() {
        const int compression = in_.ReadValue<uint16_t>(std::endian::big);
        if (!layout_.IsRead() || compression > ccRunLength) {
            missing_ = true;
            return;
        }
        // Without its row byte counts, packed data gives no row at all.
        if (compression == ccRunLength && int64_t{header_.channels} * header_.height * 2 > in_.Remaining()) {
            missing_ = true;
            return;
        }
        const int64_t most_pixels = in_.Remaining() * kMostPixelsPerByte / std::max(1, header_.channels);
        // Rows that the bytes left cannot hold are not worth their memory: the file lacks them.
        const uint64_t stored_rows = std::max<uint64_t>(1, uint64_t(header_.channels) * header_.height);
        const bool rows_held =
            header_.RowBytes(header_.width) <= MostUnpackedBytes(in_.Remaining(), compression) / stored_rows;
        if (!AdmitReadSize(params_, header_.width, header_.height, rows_held ? most_pixels : 0) ||
            !AllocateReadTarget(*bitmap_, header_.width, header_.height, layout_.format, params_)) {
            missing_ = true;
            return;
        }
        if (layout_.format == ra8p) SetPalette(*bitmap_);
        ChannelRows rows(in_, header_, header_.width, header_.channels * header_.height, compression);
        RowProgress progress(progress_, header_.channels * header_.height);
        std::span<uint8_t> row;
        for (int id = 0; id < header_.channels; ++id) {
            const bool placed = layout_.IsColor(id) || layout_.IsAlpha(id);
            if (!placed) {
                if (!rows.Skip(header_.height)) missing_ = true;
                progress.Reach(progress_.Counter + header_.height);
                continue;
            }
            for (int y = 0; y < header_.height; ++y) {
                if (progress_.Aborted()) return;
                if (!rows.Next(row)) missing_ = true;
                SpreadRow(row, id, y, layout_, header_, *bitmap_, transparent_index_);
                progress.Step();
            }
        }
    }

    /// Without a palette in the file, the indexes show as greys.
    void SetPalette(TRasterBitmap& target) const {
        for (int i = 0; i < 256; ++i)
            target.SetPaletteEntry(
                i, palette_ ? MakeRGB((*palette_)[i], (*palette_)[i + 256], (*palette_)[i + 512]) : MakeGray(i));
    }

    void ConvertToColors() {
        const auto convert = [](TRasterBitmap& image) {
            if (!image.HasNoImage() && image.PixelFormat() != ra24RGB && image.PixelFormat() != ra1g)
                image.ChangePixelFormat(ra24RGB);
        };
        if (options_.Layers)
            for (TPSDLayer& layer : *options_.Layers)
                if (!layer.IsMask) convert(layer.Bitmap);
        if (bitmap_ && !thumbnail_taken_) convert(*bitmap_);
    }

    TStream& in_;
    TRasterBitmap* bitmap_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    const PSDReadOptions& options_;
    const Header header_;
    const Layout layout_;
    std::optional<std::array<uint8_t, kPaletteSize>> palette_;
    int transparent_index_ = -1;
    bool load_layers_;
    bool thumbnail_taken_ = false;
    bool missing_ = false;
    /// The bytes of zip rows that may still be inflated only to be passed over.
    int64_t passed_over_left_ =
        (int64_t{64} << 20) + 32 * std::min(int64_t{header_.width} * header_.height, kMostReadPixels) + 64 * in_.Size();
    std::map<const LayerRecord*, std::unique_ptr<TPSDLayer>> mask_of_;
};

}  // namespace

void ReadPSDStream(TStream& stream, TRasterBitmap* bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const PSDReadOptions& options) {
    progress.Report(0);
    ReadAhead in(stream);
    const std::optional<Header> header = ReadHeader(in);
    if (!header) {
        progress.Abort();
        return;
    }
    if (const std::optional<std::string> unread = UnreadPart(*header)) {
        RefuseUnsupported(params, *unread);
        progress.Abort();
        return;
    }
    // A caller's platform bitmap cannot hold every format, so the document is read apart and copied in.
    std::optional<TRasterBitmap> work;
    if (bitmap && bitmap->Location() == raTBitmap) work.emplace();
    try {
        DocumentReader(in, work ? &*work : bitmap, params, progress, options, *header).Read();
    } catch (const EReadError&) {
        progress.Abort();
    }
    if (work && !work->HasNoImage()) bitmap->Assign(*work);
}

}  // namespace reelpost::image
