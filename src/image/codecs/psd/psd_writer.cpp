#include <algorithm>
#include <functional>
#include <thread>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/psd/packbits.h"
#include "image/codecs/psd/psd.h"
#include "image/codecs/psd/psd_layout.h"
#include "image/core/resample/resample.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {
namespace {

using namespace psd;

constexpr int kRefused = 1000;

struct DocumentMode {
    int mode = kRefused;
    int depth = 0;
};

constexpr DocumentMode kModes[] = {
    {kRefused, 0}, {kBitmapMode, 1}, {kIndexedMode, 8}, {kGreyMode, 8}, {kGreyMode, 16}, {kRGBMode, 8},
    {kRefused, 0}, {kCMYKMode, 8},   {kRGBMode, 16},    {kLabMode, 8},  {kRGBMode, 8},
};

TRasterPixelFormat LayerFormat(const DocumentMode& document) {
    const bool wide = document.depth == 16;
    switch (document.mode) {
        case kBitmapMode: return ra1g;
        case kGreyMode: return wide ? ra16g : ra8g;
        case kIndexedMode: return ra8p;
        case kRGBMode: return wide ? raRGB48 : ra24RGB;
        case kCMYKMode: return raCMYK;
        default: return raCIELab;
    }
}

/// The colour channels written; the unused byte of `ra32RGB` is none.
int ColorChannels(const TRasterBitmap& image) { return image.PixelFormat() == ra32RGB ? 3 : image.ChannelCount(); }

/// A row byte count is 16 bits, so rows that might pack longer are stored raw.
bool FitsRunLength(size_t row_bytes) { return row_bytes + row_bytes / 128 + 1 <= UINT16_MAX; }

/// A layer ready to write: in the document's format and at its display size, the caller's image when it already is.
struct PreparedLayer {
    const TPSDLayer* source = nullptr;
    const TRasterBitmap* image = nullptr;
    std::optional<TRasterBitmap> copy;
    const TPSDLayer* mask_source = nullptr;
    const TRasterBitmap* mask = nullptr;
    std::optional<TRasterBitmap> mask_copy;
};

const TRasterBitmap* Prepared(const TRasterBitmap& image, TRasterPixelFormat format, TSize size, TResampleFilter filter,
                              std::optional<TRasterBitmap>& copy) {
    if (image.PixelFormat() == format && image.Size() == size) return &image;
    copy.emplace(image);
    if (copy->PixelFormat() != format) copy->ChangePixelFormat(format);
    if (copy->Size() != size) {
        TRasterBitmap resampled;
        resampled.Reallocate(size.Width, size.Height, format);
        ResampleBitmap(*copy, resampled, filter);
        *copy = std::move(resampled);
    }
    return &*copy;
}

TResampleFilter FilterOf(const TPSDLayer& layer) { return layer.OwnResampleFilter ? layer.ResampleFilter : rfNone; }

std::vector<PreparedLayer> PrepareLayers(std::span<const TPSDLayer> layers, TRasterPixelFormat format) {
    std::vector<PreparedLayer> prepared;
    for (size_t i = 0; i < layers.size(); ++i) {
        const TPSDLayer& layer = layers[i];
        if (layer.IsMask) continue;
        PreparedLayer& entry = prepared.emplace_back();
        entry.source = &layer;
        entry.image =
            Prepared(layer.Bitmap, format, {layer.GetWidth(), layer.GetHeight()}, FilterOf(layer), entry.copy);
        if (i + 1 < layers.size() && layers[i + 1].IsMask) {
            const TPSDLayer& mask = layers[i + 1];
            entry.mask_source = &mask;
            entry.mask =
                Prepared(mask.Bitmap, ra8g, {mask.GetWidth(), mask.GetHeight()}, FilterOf(mask), entry.mask_copy);
        }
    }
    return prepared;
}

/// Builds the stored rows of one channel of an image.
class RowSource {
public:
    RowSource(const TRasterBitmap& image, const DocumentMode& document)
        : image_(image), document_(document), row_(Header{.depth = document.depth}.RowBytes(image.Width())) {}

    ByteSpan Color(int y, int channel) {
        const uint8_t* pixels = image_.RowPointer(y);
        const int width = image_.Width();
        if (document_.depth == 1) {
            std::transform(pixels, pixels + row_.size(), row_.begin(), [](uint8_t byte) { return ~byte; });
        } else if (document_.depth == 16) {
            const auto* words = reinterpret_cast<const uint16_t*>(pixels);
            const int step = image_.ChannelCount();
            for (int x = 0; x < width; ++x) StoreWord(x, words[x * step + channel]);
        } else {
            const TRasterPixelFormat format = image_.PixelFormat();
            const int step = image_.BitCount() / 8;
            const bool bgr = format == ra24RGB || format == ra32RGB;
            const uint8_t offset = format == raCIELab && channel > 0 ? 128 : 0;
            const uint8_t* in = pixels + (bgr ? 2 - channel : channel);
            for (int x = 0; x < width; ++x) row_[x] = in[x * step] + offset;
        }
        return row_;
    }

    /// An 8-bit channel, such as alpha or a mask, at the document's depth.
    ByteSpan Plane(const TRasterBitmap& plane, int y) {
        const uint8_t* bytes = plane.RowPointer(y);
        if (document_.depth != 16) return {bytes, size_t(plane.Width())};
        for (int x = 0; x < plane.Width(); ++x) StoreWord(x, bytes[x] * 257);
        return row_;
    }

private:
    void StoreWord(int x, uint16_t word) {
        row_[2 * x] = word >> 8;
        row_[2 * x + 1] = word & 0xFF;
    }

    const TRasterBitmap& image_;
    const DocumentMode document_;
    Bytes row_;
};

class DocumentWriter {
public:
    DocumentWriter(TStream& out, TIOParamsVals& params, TProgressRecord& progress, const TRasterBitmap& bitmap,
                   const DocumentMode& document)
        : out_(out), params_(params), progress_(progress), bitmap_(bitmap), document_(document) {}

    void Write(std::span<const TPSDLayer> layers) {
        std::vector<PreparedLayer> prepared = PrepareLayers(layers, LayerFormat(document_));
        const bool had_layers = !layers.empty();
        if (!had_layers) prepared.push_back({.image = &bitmap_});
        WriteHeader();
        WriteColorModeData();
        WriteResources();
        WriteLayerSection(prepared);
        if (!progress_.Aborted()) WriteMergedImage(had_layers);
    }

private:
    void WriteHeader() {
        const Header header{ColorChannels(bitmap_), bitmap_.Height(), bitmap_.Width(), document_.depth, document_.mode};
        out_.WriteBytes(HeaderBytes(header));
    }

    void WriteColorModeData() {
        ByteWriter out(std::endian::big);
        if (bitmap_.PixelFormat() != ra8p) {
            out.Write<uint32_t>(0);
        } else {
            out.Write<uint32_t>(kPaletteSize);
            for (int channel = 0; channel < 3; ++channel)
                for (int i = 0; i < 256; ++i) {
                    const TRGB color = bitmap_.GetPaletteEntry(i);
                    out.Write<uint8_t>(channel == 0 ? color.R : channel == 1 ? color.G : color.B);
                }
        }
        out_.WriteBytes(out.Data());
    }

    void WriteResources() {
        ByteWriter out(std::endian::big);
        const auto block = [&](uint16_t id, ByteSpan data) {
            if (out.Size() % 2 != 0) out.Write<uint8_t>(0);
            out.WriteText("8BIM");
            out.Write<uint16_t>(id);
            out.Write<uint16_t>(0);
            out.Write<uint32_t>(data.size());
            out.WriteBytes(data);
        };
        ByteWriter resolution(std::endian::big);
        for (int dpi : {params_.DpiX, params_.DpiY}) {
            resolution.Write<uint32_t>(uint32_t(dpi) * 65536);
            resolution.Write<uint16_t>(1);
            resolution.Write<uint16_t>(1);
        }
        block(riResolution, resolution.Data());
        if (bitmap_.PixelFormat() == ra8p && !UsesLastIndexVisibly()) {
            const uint8_t last[] = {0, 255};
            block(riTransparencyIndex, last);
        }
        if (const Bytes iptc = params_.IPTCInfo.SaveToBuffer(false); !iptc.empty()) block(riIPTC, iptc);
        if (params_.ImageICCProfile && !params_.ImageICCProfile->ProfileBytes().empty())
            block(riICCProfile, params_.ImageICCProfile->ProfileBytes());
        if (params_.EXIFThumbnail && !params_.EXIFThumbnail->HasNoImage()) block(riThumbnail, Thumbnail());
        if (!params_.XMPPacket.empty()) {
            Bytes xmp(AsBytes(params_.XMPPacket).begin(), AsBytes(params_.XMPPacket).end());
            xmp.push_back(0);
            block(riXMP, xmp);
        }
        if (out.Size() % 2 != 0) out.Write<uint8_t>(0);
        out_.WriteValue<uint32_t>(out.Size(), std::endian::big);
        out_.WriteBytes(out.Data());
    }

    /// Index 255 is marked transparent unless a pixel that shows uses it.
    bool UsesLastIndexVisibly() const {
        const TRasterBitmap* alpha = bitmap_.AlphaChannel();
        for (int y = 0; y < bitmap_.Height(); ++y) {
            const uint8_t* row = bitmap_.RowPointer(y);
            const uint8_t* alphas = alpha ? alpha->RowPointer(y) : nullptr;
            for (int x = 0; x < bitmap_.Width(); ++x)
                if (row[x] == 255 && (!alphas || alphas[x] != 0)) return true;
        }
        return false;
    }

    Bytes Thumbnail() {
        TMemoryStream jpeg;
        TIOParamsVals params;
        TProgressRecord progress;
        WriteJpegStream(jpeg, *params_.EXIFThumbnail, params, progress);
        const TRasterBitmap& thumbnail = *params_.EXIFThumbnail;
        const uint32_t width = thumbnail.Width(), height = thumbnail.Height();
        ByteWriter out(std::endian::big);
        for (uint32_t field : {1u, width, height, width * 3, width * height * 3, uint32_t(jpeg.Size())})
            out.Write<uint32_t>(field);
        out.Write<uint16_t>(24);
        out.Write<uint16_t>(1);
        out.WriteBytes(jpeg.Data());
        return out.Take();
    }

    struct ChannelEntry {
        int16_t id;
        int64_t length_position = 0;
    };

    void WriteLayerSection(const std::vector<PreparedLayer>& layers) {
        const int64_t section = out_.Position();
        out_.WriteValue<uint64_t>(0, std::endian::big);
        out_.WriteValue<uint16_t>(layers.size(), std::endian::big);
        std::vector<std::vector<ChannelEntry>> channels;
        for (const PreparedLayer& layer : layers) channels.push_back(WriteRecord(layer));
        for (size_t i = 0; i < layers.size() && !progress_.Aborted(); ++i) {
            WriteLayerChannels(layers[i], channels[i]);
            progress_.Report(Trunc(double(i) / layers.size() * 100));
        }
        if (out_.Position() % 2 != 0) out_.WriteValue<uint8_t>(0);
        const int64_t info_end = out_.Position();
        out_.WriteValue<uint32_t>(0);
        const int64_t end = out_.Position();
        Patch(section, end - section - 4);
        Patch(section + 4, info_end - section - 8);
    }

    std::vector<ChannelEntry> WriteRecord(const PreparedLayer& layer) {
        const TRasterBitmap& image = *layer.image;
        const bool alpha = image.HasAlphaChannel() && document_.depth != 1;
        std::vector<ChannelEntry> channels;
        if (alpha) channels.push_back({kTransparencyChannel});
        for (int c = 0; c < ColorChannels(image); ++c) channels.push_back({int16_t(c)});
        if (layer.mask) channels.push_back({kMaskChannel});

        const int x = layer.source ? layer.source->PosX : 0, y = layer.source ? layer.source->PosY : 0;
        ByteWriter out(std::endian::big);
        for (int edge : {y, x, y + image.Height(), x + image.Width()}) out.Write<int32_t>(edge);
        out.Write<uint16_t>(channels.size());
        const int64_t start = out_.Position();
        for (ChannelEntry& channel : channels) {
            out.Write<int16_t>(channel.id);
            channel.length_position = start + out.Size();
            out.Write<uint32_t>(0);
        }
        out.WriteText("8BIMnorm");
        out.Write<uint8_t>(layer.source ? std::clamp(layer.source->Opacity, 0, 255) : 255);
        out.Write<uint8_t>(0);
        out.Write<uint8_t>(!layer.source || layer.source->Visible ? 0 : 2);
        out.Write<uint8_t>(0);
        out.WriteBytes(ExtraData(layer));
        out_.WriteBytes(out.Data());
        return channels;
    }

    static Bytes ExtraData(const PreparedLayer& layer) {
        ByteWriter extra(std::endian::big);
        if (layer.mask) {
            const int x = layer.mask_source->PosX, y = layer.mask_source->PosY;
            extra.Write<uint32_t>(20);
            for (int edge : {y, x, y + layer.mask->Height(), x + layer.mask->Width()}) extra.Write<int32_t>(edge);
            extra.WriteZeros(4);
        } else {
            extra.Write<uint32_t>(0);
        }
        extra.Write<uint32_t>(0);
        const std::string name = layer.source ? layer.source->Name.substr(0, 255) : std::string();
        extra.Write<uint8_t>(name.size());
        extra.WriteText(name);
        while (extra.Size() % 4 != 0) extra.Write<uint8_t>(1);
        ByteWriter out(std::endian::big);
        out.Write<uint32_t>(extra.Size());
        out.WriteBytes(extra.Data());
        return out.Take();
    }

    void WriteLayerChannels(const PreparedLayer& layer, const std::vector<ChannelEntry>& channels) {
        for (const ChannelEntry& channel : channels) {
            if (progress_.Aborted()) return;
            const TRasterBitmap& plane = channel.id == kMaskChannel ? *layer.mask : *layer.image;
            const int64_t start = out_.Position();
            WriteRows(plane, 1, [&](RowSource& source, int, int y) {
                if (channel.id == kMaskChannel) return source.Plane(plane, y);
                if (channel.id == kTransparencyChannel) return source.Plane(*layer.image->AlphaChannel(), y);
                return source.Color(y, channel.id);
            });
            const int64_t end = out_.Position();
            out_.SetPosition(channel.length_position);
            out_.WriteValue<uint32_t>(end - start, std::endian::big);
            out_.SetPosition(end);
        }
    }

    void WriteMergedImage(bool report) {
        const int channels = ColorChannels(bitmap_);
        WriteRows(
            bitmap_, channels, [](RowSource& source, int channel, int y) { return source.Color(y, channel); },
            [&](int channel) {
                if (report && channel > 0) progress_.Report(Trunc(double(channel) / channels * 100));
            });
    }

    /// Rows packed by one worker.
    struct Band {
        Bytes bytes;
        std::vector<uint16_t> counts;
        std::exception_ptr failure;
    };

    /// Writes the compression, the row byte counts when run-length coded, then the rows of `planes` channels of
    /// `image`. Bands of rows are packed on several threads and written in order.
    template <typename Rows>
    void WriteRows(const TRasterBitmap& image, int planes, Rows rows,
                   const std::function<void(int plane)>& on_plane = {}) {
        const int height = image.Height();
        const bool runs = FitsRunLength(Header{.depth = document_.depth}.RowBytes(image.Width()));
        out_.WriteValue<uint16_t>(runs ? ccRunLength : ccRaw, std::endian::big);
        const int64_t table = out_.Position();
        if (runs) out_.WriteBytes(Bytes(int64_t(planes) * height * 2));
        ByteWriter counts(std::endian::big);
        // Rows in memory may be read side by side; those of a file or a platform bitmap go through one mapping.
        const bool in_memory =
            image.Location() == raMemory && (!image.AlphaChannel() || image.AlphaChannel()->Location() == raMemory);
        const int workers = in_memory ? int(std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers)) : 1;
        std::vector<Band> bands(workers);
        const auto pack = [&](Band& band, int plane, int first, int last) {
            try {
                RowSource source(image, document_);
                for (int y = first; y < last; ++y) {
                    const ByteSpan row = rows(source, plane, y);
                    if (!runs) {
                        band.bytes.insert(band.bytes.end(), row.begin(), row.end());
                        continue;
                    }
                    const size_t before = band.bytes.size();
                    PackBits(row, band.bytes);
                    band.counts.push_back(uint16_t(band.bytes.size() - before));
                }
            } catch (...) {
                band.failure = std::current_exception();
            }
        };
        for (int plane = 0; plane < planes && !progress_.Aborted(); ++plane) {
            if (on_plane) on_plane(plane);
            for (int y = 0; y < height && !progress_.Aborted(); y += workers * kBandRows) {
                std::vector<std::thread> threads;
                for (int w = 0; w < workers; ++w) {
                    bands[w].bytes.clear();
                    bands[w].counts.clear();
                    const int first = std::min(height, y + w * kBandRows);
                    const int last = std::min(height, first + kBandRows);
                    if (w == 0 || first == last) continue;
                    threads.emplace_back(pack, std::ref(bands[w]), plane, first, last);
                }
                pack(bands[0], plane, y, std::min(height, y + kBandRows));
                for (std::thread& thread : threads) thread.join();
                for (Band& band : bands) {
                    if (band.failure) std::rethrow_exception(std::exchange(band.failure, {}));
                    out_.WriteBytes(band.bytes);
                    for (uint16_t count : band.counts) counts.Write<uint16_t>(count);
                }
            }
        }
        if (!runs || progress_.Aborted()) return;
        const int64_t end = out_.Position();
        out_.SetPosition(table);
        out_.WriteBytes(counts.Data());
        out_.SetPosition(end);
    }

    void Patch(int64_t position, int64_t value) {
        const int64_t end = out_.Position();
        out_.SetPosition(position);
        out_.WriteValue<uint32_t>(value, std::endian::big);
        out_.SetPosition(end);
    }

    static constexpr unsigned kMostWorkers = 4;
    static constexpr int kBandRows = 64;

    TStream& out_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    const TRasterBitmap& bitmap_;
    const DocumentMode document_;
};

}  // namespace

void WritePSDStream(TStream& stream, TIOParamsVals& params, TProgressRecord& progress,
                    std::span<const TPSDLayer> layers, const TRasterBitmap& bitmap) {
    const DocumentMode document = kModes[bitmap.PixelFormat()];
    if (document.mode == kRefused || bitmap.HasNoImage()) {
        progress.Abort();
        return;
    }
    AbortOnShortWrite out(stream, *progress.Aborting);
    DocumentWriter(out, params, progress, bitmap, document).Write(layers);
}

}  // namespace reelpost::image
