#include "image/codecs/dicom/dicom_pixels.h"

#include "image/codecs/common/read_target.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/ljpeg/lossless_jpeg.h"
#include "image/codecs/tiff/pack_bits.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/channels.h"
#include "image/core/streams/mem_stream.h"
#include "platform/base/byte_reader.h"
#include "platform/base/text.h"

namespace reelpost::image::dicom {
namespace {

constexpr uint16_t kItemGroup = 0xFFFE, kItem = 0xE000, kSequenceDelimitation = 0xE0DD;
constexpr size_t kRunLengthHeaderSize = 64;
constexpr int kMostSegments = 15;

bool IsUncompressed(std::string_view syntax) {
    return syntax.empty() || syntax == kImplicitLittleEndian || syntax == kExplicitLittleEndian ||
           syntax == kExplicitBigEndian;
}

bool IsJpeg(std::string_view syntax) {
    return syntax == kJpegBaseline || syntax == kJpegLossless || syntax == kJpegLosslessFirstOrder;
}

class FrameDecoder {
public:
    FrameDecoder(TStream& in, const ImageAttributes& image, TIOParamsVals& params, TRasterBitmap& target,
                 TProgressRecord& progress)
        : in_(in), image_(image), params_(params), target_(target), progress_(progress) {}

    void Decode(uint32_t length) {
        frame_ = std::clamp(params_.ImageIndex, 0, std::max(1, image_.frames) - 1);
        params_.SetImageIndex(frame_);
        const int64_t start = in_.Position();
        const bool encapsulated =
            in_.Remaining() >= 4 && in_.ReadValue<uint16_t>() == kItemGroup && in_.ReadValue<uint16_t>() == kItem;
        in_.SetPosition(start);
        if (!encapsulated) {
            // Compressed data always comes in items; a syntax that is not known is not taken for pixels.
            if (!IsUncompressed(image_.transfer_syntax)) return Fail();
            return DecodeNative(length);
        }
        if (!IsJpeg(image_.transfer_syntax) && image_.transfer_syntax != kRunLength) return Fail();
        const std::optional<Bytes> frame = ReadFrame();
        if (!frame) return Fail();
        if (image_.transfer_syntax == kRunLength) return DecodeRunLength(*frame);
        TRasterMemStream stream(*frame);
        if (image_.transfer_syntax == kJpegBaseline) return DecodeBaseline(stream);
        DecodeLossless(stream, frame->size());
    }

private:
    void Fail() { progress_.Abort(); }

    /// `most_pixels` is what the frame's bytes can hold at the densest its coding allows.
    bool Allocate(TRasterPixelFormat format, int64_t most_pixels) {
        if (!AdmitReadSize(params_, image_.columns, image_.rows, most_pixels) ||
            !AllocateReadTarget(target_, image_.columns, image_.rows, format, params_)) {
            Fail();
            return false;
        }
        return true;
    }

    /// The rescale and window for grey images, then the inversion of MONOCHROME1.
    void MapGrey(bool rescale) {
        if (target_.PixelFormat() == ra24RGB) return;
        if (target_.PixelFormat() == ra16g) KeepStoredBits();
        if (rescale) RescaleWindowAndStretch(target_, image_.mapping);
        if (UpperCase(image_.photometric) == "MONOCHROME1") InvertSamples(target_);
    }

    /// The bits above the stored ones may hold overlays; signed samples take the sign of their top stored bit.
    void KeepStoredBits() {
        const int stored = image_.bits_stored;
        if (stored <= 0 || stored >= 16) return;
        const uint16_t mask = uint16_t((1u << stored) - 1), sign = uint16_t(1u << (stored - 1));
        for (int y = 0; y < target_.Height(); ++y) {
            auto* words = reinterpret_cast<uint16_t*>(target_.RowPointer(y));
            for (int x = 0; x < target_.Width(); ++x) {
                uint16_t word = words[x] & mask;
                if (image_.mapping.is_signed && (word & sign) != 0) word |= uint16_t(~mask);
                words[x] = word;
            }
        }
    }

    // Uncompressed frames, which follow each other.

    void DecodeNative(uint32_t length) {
        const int samples = image_.samples, bits = image_.bits_allocated;
        if (!(samples == 1 && (bits == 8 || bits == 16)) && !(samples == 3 && bits == 8)) return Fail();
        const int64_t frame_bytes = int64_t(image_.columns) * image_.rows * samples * (bits / 8);
        if (length != 0xFFFFFFFF && int64_t(length) < frame_bytes * (frame_ + 1)) return Fail();
        in_.Seek(frame_bytes * frame_, soCurrent);
        const TRasterPixelFormat format = samples == 3 ? ra24RGB : bits == 16 ? ra16g : ra8g;
        if (!Allocate(format, in_.Remaining() / (samples * (bits / 8)))) return;
        const int shift = std::clamp(8 - image_.bits_stored, 0, 7);
        Bytes row(size_t(image_.columns) * samples * (bits / 8));
        bool whole = true;
        if (samples == 3 && image_.planar == 1) {
            for (int plane = 0; plane < 3 && whole; ++plane)
                for (int y = 0; y < image_.rows && whole; ++y) {
                    whole = ReadRow(row.data(), image_.columns);
                    uint8_t* out = target_.RowPointer(y) + 2 - plane;
                    for (int x = 0; x < image_.columns; ++x) out[x * 3] = uint8_t(row[x] << shift);
                }
        } else {
            for (int y = 0; y < image_.rows && whole; ++y) {
                whole = ReadRow(row.data(), row.size());
                uint8_t* out = target_.RowPointer(y);
                if (bits == 16) {
                    auto* words = reinterpret_cast<uint16_t*>(out);
                    const std::endian order = image_.little_endian ? std::endian::little : std::endian::big;
                    for (int x = 0; x < image_.columns; ++x) words[x] = Load<uint16_t>(&row[2 * x], order);
                } else if (samples == 3) {
                    for (int x = 0; x < image_.columns; ++x)
                        for (int c = 0; c < 3; ++c) out[x * 3 + 2 - c] = uint8_t(row[x * 3 + c] << shift);
                } else {
                    for (int x = 0; x < image_.columns; ++x) out[x] = uint8_t(row[x] << shift);
                }
            }
        }
        if (!whole) Fail();
        MapGrey(bits == 16);
    }

    bool ReadRow(uint8_t* row, size_t count) { return in_.Read(row, count) == count; }

    // Encapsulated frames, in items after a table of their offsets.

    std::optional<Bytes> ReadFrame() {
        in_.Seek(4, soCurrent);
        const uint32_t table_length = in_.ReadValue<uint32_t>();
        if (table_length > in_.Remaining()) return std::nullopt;
        const Bytes table_bytes = in_.ReadBytes(table_length);
        ByteReader table(table_bytes);
        std::vector<uint32_t> offsets;
        while (table.Remaining() >= 4) offsets.push_back(table.Read<uint32_t>());

        first_item_ = in_.Position();
        // Each item's offset from the first, and its length.
        std::vector<std::pair<int64_t, uint32_t>> items;
        while (in_.Remaining() >= 8) {
            const uint16_t group = in_.ReadValue<uint16_t>(), element = in_.ReadValue<uint16_t>();
            const uint32_t length = in_.ReadValue<uint32_t>();
            if (group == kItemGroup && element == kSequenceDelimitation) break;
            if (group != kItemGroup || element != kItem || length > in_.Remaining()) return std::nullopt;
            items.emplace_back(in_.Position() - 8 - first_item_, length);
            in_.Seek(length, soCurrent);
        }
        const std::vector<size_t> chosen = FrameItems(items, offsets);
        if (chosen.empty()) return std::nullopt;
        Bytes frame;
        for (size_t index : chosen) {
            in_.SetPosition(first_item_ + items[index].first + 8);
            const Bytes bytes = in_.ReadBytes(items[index].second);
            frame.insert(frame.end(), bytes.begin(), bytes.end());
        }
        return frame;
    }

    /// The items that make up the frame asked for.
    std::vector<size_t> FrameItems(const std::vector<std::pair<int64_t, uint32_t>>& items,
                                   const std::vector<uint32_t>& offsets) {
        std::vector<size_t> chosen;
        if (items.empty()) return chosen;
        if (offsets.size() > size_t(frame_)) {
            const int64_t begin = offsets[frame_];
            const int64_t end = size_t(frame_) + 1 < offsets.size() ? offsets[frame_ + 1] : INT64_MAX;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].first >= begin && items[i].first < end) chosen.push_back(i);
            return chosen;
        }
        if (items.size() == size_t(std::max(1, image_.frames))) return {size_t(frame_)};
        if (image_.frames <= 1) {
            for (size_t i = 0; i < items.size(); ++i) chosen.push_back(i);
            return chosen;
        }
        // Without a table, a JPEG frame starts with the item that starts with a start-of-image marker.
        int frame = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (StartsImage(items[i])) ++frame;
            if (frame == frame_) chosen.push_back(i);
            if (frame > frame_) break;
        }
        return chosen;
    }

    bool StartsImage(const std::pair<int64_t, uint32_t>& item) {
        if (item.second < 2) return false;
        in_.SetPosition(first_item_ + item.first + 8);
        uint8_t marker[2] = {};
        return in_.Read(marker, 2) == 2 && marker[0] == 0xFF && marker[1] == 0xD8;
    }

    void DecodeBaseline(TStream& stream) {
        TIOParamsVals params;
        // Medical images are worth the exact transform.
        params.JPEGDCTMethod = jdAccurate;
        TProgressRecord progress{.Aborting = progress_.Aborting};
        try {
            ReadJpegStream(stream, target_, params, progress,
                           {.ReadMetadata = false, .DropAppliedICC = true, .ReadICC = true, .NativeFormat = true});
        } catch (const Exception&) {
            return Fail();
        }
        if (target_.HasNoImage()) return Fail();
        if (image_.samples == 1) {
            if (target_.PixelFormat() != ra8g) target_.ChangePixelFormat(ra8g);
            MapGrey(true);
        }
    }

    void DecodeLossless(TStream& stream, int64_t size) {
        const int samples = image_.samples, bits = image_.bits_stored;
        TRasterPixelFormat format = raNone;
        if (samples == 1 && bits > 8 && bits <= 16) format = ra16g;
        if (samples == 1 && bits <= 8) format = ra8g;
        if (samples == 3 && bits <= 8) format = ra24RGB;
        if (format == raNone) return Fail();
        // The shortest Huffman code takes a bit for each sample.
        if (!Allocate(format, size * 8 / samples)) return;
        if (!DecodeLosslessJPEG(stream, target_, size)) return Fail();
        if (format == ra24RGB) ReorderChannels(target_, "RGB");
        MapGrey(true);
    }

    // Run-length frames: a header of segment offsets, then a PackBits segment for each byte plane.

    void DecodeRunLength(ByteSpan frame) {
        const int samples = image_.samples, bits = image_.bits_allocated;
        const bool wide = samples == 1 && bits == 16;
        if (!(samples == 1 && (bits == 8 || bits == 16)) && !(samples == 3 && bits == 8)) return Fail();
        if (frame.size() < kRunLengthHeaderSize) return Fail();
        ByteReader header(frame.first(kRunLengthHeaderSize));
        const uint32_t count = header.Read<uint32_t>();
        const int planes = wide ? 2 : samples;
        if (count < uint32_t(planes) || count > kMostSegments) return Fail();
        std::vector<ByteSpan> segments = Segments(frame, header, count);
        segments.resize(planes);
        // A segment holds one byte of every pixel, and PackBits repeats a byte 128 times at most for two.
        constexpr int64_t kMostBytesPerByte = 64;
        int64_t most_pixels = INT64_MAX;
        for (ByteSpan segment : segments)
            most_pixels = std::min<int64_t>(most_pixels, segment.size() * kMostBytesPerByte);
        if (!Allocate(samples == 3 ? ra24RGB : wide ? ra16g : ra8g, most_pixels)) return;
        const size_t pixels = size_t(image_.columns) * image_.rows;
        bool whole = true;
        for (int plane = 0; plane < planes; ++plane) {
            Bytes bytes(pixels);
            const bool complete = !segments[plane].empty() && MakePackBitsDecoder(segments[plane])->ReadRow(bytes);
            whole = whole && complete;
            for (int y = 0; y < image_.rows; ++y) {
                uint8_t* out = target_.RowPointer(y);
                const uint8_t* in = bytes.data() + size_t(y) * image_.columns;
                for (int x = 0; x < image_.columns; ++x) {
                    // Segments hold red, green and blue, or the high bytes and then the low ones.
                    if (wide) {
                        auto* word = reinterpret_cast<uint16_t*>(out) + x;
                        *word = plane == 0 ? uint16_t(in[x] << 8 | (*word & 0xFF)) : uint16_t((*word & 0xFF00) | in[x]);
                    } else {
                        out[x * samples + (samples == 3 ? 2 - plane : 0)] = in[x];
                    }
                }
            }
        }
        if (!whole) Fail();
        MapGrey(true);
    }

    /// Each segment of the header's table runs to the next that starts after it, or to the end of the frame.
    static std::vector<ByteSpan> Segments(ByteSpan frame, ByteReader& header, uint32_t count) {
        std::vector<uint32_t> offsets(count);
        for (uint32_t& offset : offsets) offset = header.Read<uint32_t>();
        std::vector<ByteSpan> segments;
        for (uint32_t offset : offsets) {
            size_t end = frame.size();
            for (uint32_t other : offsets)
                if (other > offset) end = std::min<size_t>(end, other);
            segments.push_back(offset < end ? frame.subspan(offset, end - offset) : ByteSpan());
        }
        return segments;
    }

    TStream& in_;
    const ImageAttributes& image_;
    TIOParamsVals& params_;
    TRasterBitmap& target_;
    TProgressRecord& progress_;
    int frame_ = 0;
    int64_t first_item_ = 0;
};

}  // namespace

void DecodePixelData(TStream& in, uint32_t length, const ImageAttributes& image, TIOParamsVals& params,
                     TRasterBitmap& target, TProgressRecord& progress) {
    FrameDecoder(in, image, params, target, progress).Decode(length);
}

}  // namespace reelpost::image::dicom
