#include "image/codecs/camera_raw/ciff_metadata.h"

#include <set>

#include "image/codecs/jpeg/jpeg.h"

namespace reelpost::image {
namespace {

constexpr uint32_t kMaxRecords = 256;
constexpr int kMaxDepth = 16;
constexpr size_t kMaxHeaps = 1024;

struct MakerBlock {
    uint16_t tag;
    Bytes values;
};

class CiffWalk {
public:
    CiffWalk(TStream& stream, TIOParamsVals& params, std::endian order)
        : stream_(stream), params_(params), order_(order) {}

    void Heap(int64_t offset, int64_t length, int depth) {
        if (depth > kMaxDepth || length < 4 || visited_.size() >= kMaxHeaps || !visited_.insert(offset).second) return;
        stream_.SetPosition(std::max<int64_t>(offset + length - 4, 0));
        stream_.SetPosition(offset + Read32());
        const int64_t count = std::min<int64_t>({Read16(), kMaxRecords, length / 10});
        for (int64_t i = 0; i < count; ++i) {
            const int64_t record = stream_.Position();
            const uint32_t type = Read16();
            int64_t data_length = Read32();
            int64_t data = offset + Read32();
            if ((type & 0xC000) == 0x4000) {
                // The record holds its data itself, in its last eight bytes.
                data = record + 2;
                data_length = 8;
            }
            stream_.SetPosition(std::max<int64_t>(data, 0));
            Record(type & 0x3FFF, data, data_length, depth);
            stream_.SetPosition(record + 10);
        }
    }

    void Finish() {
        if (!params_.EXIFThumbnail) params_.EXIFThumbnail.emplace();
        params_.EXIFThumbnail->ReleaseStorage(true);
        if (best_offset_ >= 1) {
            stream_.SetPosition(best_offset_);
            TIOParamsVals thumbnail_params;
            TProgressRecord progress;
            ReadJpegStream(stream_, *params_.EXIFThumbnail, thumbnail_params, progress, {.ReadMetadata = false});
            if (progress.Aborted()) params_.EXIFThumbnail->ReleaseStorage(true);
        }
        TMemoryStream& note = params_.EXIFMakerNote.Data;
        note.Clear();
        note.WriteValue<uint16_t>(blocks_.size());
        uint32_t value_offset = 2 + 12 * blocks_.size();
        for (const MakerBlock& block : blocks_) {
            note.WriteValue<uint16_t>(block.tag);
            note.WriteValue<uint16_t>(3);
            note.WriteValue<uint32_t>(block.values.size() / 2);
            note.WriteValue<uint32_t>(value_offset);
            value_offset += block.values.size();
        }
        for (const MakerBlock& block : blocks_) note.WriteBytes(block.values);
        params_.EXIFMakerNote.ReadDirectory();
    }

private:
    uint32_t Read16() {
        uint8_t bytes[2]{};
        (void)stream_.Read(bytes, 2);
        return Load<uint16_t>(bytes, order_);
    }
    uint32_t Read32() {
        uint8_t bytes[4]{};
        (void)stream_.Read(bytes, 4);
        return Load<uint32_t>(bytes, order_);
    }

    std::string ReadString(int64_t length) {
        std::string text;
        for (char c = 0; stream_.Read(&c, 1) == 1 && c != 0;) {
            text += c;
            if (static_cast<int64_t>(text.size()) >= length) break;
        }
        return text;
    }

    void Record(uint32_t kind, int64_t data, int64_t length, int depth) {
        switch (kind) {
            case 0x0805: params_.EXIFImageDescription = ReadString(length); break;
            case 0x080A:
                params_.EXIFMake = ReadString(length);
                params_.EXIFModel = ReadString(length);
                break;
            case 0x080B: params_.EXIFSoftware = ReadString(length); break;
            case 0x1810:
                params_.EXIFExifImageWidth = Read32();
                params_.EXIFExifImageHeight = Read32();
                break;
            case 0x102D: Collect(1, length); break;
            case 0x102A: Collect(4, length); break;
            case 0x2007:
            case 0x2008: Candidate(data); break;
            case 0x2800:
            case 0x2807:
            case 0x3000:
            case 0x3002:
            case 0x3003:
            case 0x3004:
            case 0x300A:
            case 0x300B: Heap(data, length, depth + 1); break;
        }
    }

    void Collect(uint16_t tag, int64_t length) {
        const int64_t count = std::max<int64_t>(length / 2, 0);
        Bytes values = stream_.ReadBytes(std::min(count * 2, stream_.Remaining()));
        values.resize(count * 2 <= static_cast<int64_t>(values.size()) ? count * 2 : values.size() & ~size_t{1});
        blocks_.push_back({tag, std::move(values)});
    }

    void Candidate(int64_t data) {
        TIOParamsVals params;
        TRasterBitmap unused;
        TProgressRecord progress;
        ReadJpegStream(stream_, unused, params, progress, {.ParamsOnly = true, .ReadMetadata = false});
        if (progress.Aborted() || params.Width <= 0 || params.Height <= 0) return;
        if (params.Width < best_width_ && params.Height < best_height_) {
            best_offset_ = data;
            best_width_ = params.Width;
            best_height_ = params.Height;
        }
    }

    TStream& stream_;
    TIOParamsVals& params_;
    std::endian order_;
    std::set<int64_t> visited_;
    std::vector<MakerBlock> blocks_;
    int64_t best_offset_ = -1;
    int best_width_ = 0x7FFFFFFE, best_height_ = 0x7FFFFFFE;
};

}  // namespace

void ReadCIFFMetadata(TStream& stream, TIOParamsVals& params) {
    uint8_t header[14]{};
    if (stream.Read(header, sizeof header) != sizeof header) return;
    const std::string_view order(reinterpret_cast<const char*>(header), 2);
    const std::string_view type(reinterpret_cast<const char*>(header) + 6, 8);
    if (order != "II" && order != "MM" && type != "HEAPCCDR") return;
    const std::endian endian = order == "MM" ? std::endian::big : std::endian::little;
    const int64_t header_length = Load<uint32_t>(header + 2, endian);
    CiffWalk walk(stream, params, endian);
    walk.Heap(header_length, stream.Size() - header_length, 0);
    walk.Finish();
}

}  // namespace reelpost::image
