#include "platform/graphics/metafile_dib.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace reelpost::inline platform {
namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
/// Pixels that a record's bitmap may claim; larger ones are refused before anything is allocated.
constexpr int64_t kMaxPixels = int64_t(1) << 25;
/// The most pixels that a byte of run-length data can stand for.
constexpr int64_t kMaxPixelsPerRunByte = 128;

struct DibInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bit_count = 0;
    uint32_t compression = BI_RGB;
    uint32_t colors_used = 0;
    uint32_t header_size = 0;
};

/// Uncompressed 24- and 32-bit rows, read here so that alpha survives.
QImage ReadDirect(const DibInfo& info, ByteSpan bits, bool keep_alpha) {
    const int width = info.width;
    const int height = std::abs(info.height);
    const size_t stride = (size_t(width) * info.bit_count + 31) / 32 * 4;
    if (bits.size() / stride < size_t(height)) return {};
    QImage image(width, height, keep_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    const int step = info.bit_count / 8;
    for (int y = 0; y < height; ++y) {
        const int source_row = info.height > 0 ? height - 1 - y : y;
        const uint8_t* in = bits.data() + size_t(source_row) * stride;
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += step) {
            const uint32_t alpha = step == 4 && keep_alpha ? in[3] : 0xFF;
            out[x] = alpha << 24 | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
        }
    }
    return image;
}

/// Anything else goes through the platform's bitmap file reader, behind a file header of our own.
QImage ReadThroughFile(ByteSpan header_and_colors, ByteSpan bits) {
    ByteWriter file;
    file.WriteText("BM");
    file.Write<uint32_t>(uint32_t(14 + header_and_colors.size() + bits.size()));
    file.Write<uint32_t>(0);
    file.Write<uint32_t>(uint32_t(14 + header_and_colors.size()));
    file.WriteBytes(header_and_colors);
    file.WriteBytes(bits);
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(file.Data().data()), int(file.Size()), "BMP");
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage ReadRecordDib(ByteSpan record, uint32_t info_offset, uint32_t info_size, uint32_t bits_offset,
                     uint32_t bits_size, bool keep_alpha, int rows) try {
    if (info_size < 12 || info_offset > record.size() || info_size > record.size() - info_offset) return {};
    if (bits_offset > record.size() || bits_size > record.size() - bits_offset) return {};
    ByteReader in(record.subspan(info_offset, info_size));
    DibInfo info;
    info.header_size = in.Read<uint32_t>();
    if (info.header_size == 12) {
        info.width = in.Read<uint16_t>();
        info.height = in.Read<uint16_t>();
        in.Skip(2);
        info.bit_count = in.Read<uint16_t>();
    } else {
        if (info.header_size < 40 || info.header_size > info_size) return {};
        info.width = in.Read<int32_t>();
        info.height = in.Read<int32_t>();
        in.Skip(2);
        info.bit_count = in.Read<uint16_t>();
        info.compression = in.Read<uint32_t>();
        in.Skip(12);
        info.colors_used = in.Read<uint32_t>();
    }
    if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) return {};
    if (rows > 0 && rows < std::abs(info.height)) info.height = info.height < 0 ? -rows : rows;
    if (int64_t(info.width) * std::abs(int64_t(info.height)) > kMaxPixels) return {};
    const ByteSpan bits = record.subspan(bits_offset, bits_size);
    if (info.compression == BI_RGB && (info.bit_count == 24 || info.bit_count == 32))
        return ReadDirect(info, bits, keep_alpha);
    if (info.compression != BI_RGB && info.compression != BI_RLE8 && info.compression != BI_RLE4 &&
        info.compression != BI_BITFIELDS)
        return {};
    // The pixels must be there before the reader makes room for them.
    const int64_t pixels = int64_t(info.width) * std::abs(int64_t(info.height));
    if (info.compression == BI_RLE8 || info.compression == BI_RLE4) {
        if (pixels > int64_t(bits.size()) * kMaxPixelsPerRunByte + 256) return {};
    } else {
        const uint64_t stride = (uint64_t(info.width) * info.bit_count + 31) / 32 * 4;
        if (info.bit_count == 0 || stride * uint64_t(std::abs(int64_t(info.height))) > bits.size()) return {};
    }
    // A palette larger than the pixels can index means no more than the ones they can.
    Bytes header(record.begin() + info_offset, record.begin() + info_offset + info_size);
    if (info.header_size == 12)
        Store<uint16_t>(&header[6], uint16_t(info.height));
    else
        Store<int32_t>(&header[8], info.height);
    if (info.header_size >= 40 && info.bit_count <= 8 && info.colors_used > (1u << info.bit_count))
        Store<uint32_t>(&header[32], 1u << info.bit_count);
    return ReadThroughFile(header, bits);
} catch (const EReadError&) {
    return {};
}

bool BottomUpDib(ByteSpan record, uint32_t info_offset) {
    if (info_offset > record.size() || record.size() - info_offset < 12) return true;
    const uint8_t* info = record.data() + info_offset;
    return Load<uint32_t>(info, std::endian::little) == 12 || Load<int32_t>(info + 8, std::endian::little) >= 0;
}

}  // namespace reelpost::inline platform
