#include "image/codecs/ljpeg/lossless_jpeg.h"

#include <optional>

#include "image/codecs/ljpeg/huffman_table.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

using ljpeg::HuffmanTable;

constexpr int64_t kShortestStream = 32;
constexpr int kMostTables = 4;
constexpr int kMostComponents = 4;

enum Marker : uint8_t {
    kSOF0 = 0xC0,
    kSOF3 = 0xC3,
    kDHT = 0xC4,
    kSOF15 = 0xCF,
    kRST0 = 0xD0,
    kRST7 = 0xD7,
    kSOS = 0xDA,
    kDRI = 0xDD,
};

constexpr bool IsFrameHeader(uint8_t code) {
    return code >= kSOF0 && code <= kSOF15 && code != kDHT && code != 0xC8 && code != 0xCC;
}

constexpr bool HasNoSegment(uint8_t code) {
    return code == 0x00 || code == 0x01 || code == 0xFF || (code >= kRST0 && code <= kRST7);
}

struct Frame {
    bool lossless = false;
    int precision = 0, height = 0, width = 0, components = 0;
    std::array<uint8_t, kMostComponents> ids{};
};

struct Scan {
    int components = 0;
    /// For each component of the scan, in scan order: its place in the frame and its table.
    std::array<int, kMostComponents> place{}, table{};
    int predictor = 1;
    int point_transform = 0;
};

struct Headers {
    Frame frame;
    Scan scan;
    std::array<std::optional<HuffmanTable>, kMostTables> tables;
    int first_table = -1;
    int restart_interval = 0;
    size_t data_start = 0;
};

bool ReadTables(ByteReader segment, Headers& headers) {
    while (segment.Remaining() > 17) {
        const int id = segment.Read<uint8_t>() & 0x0F;
        const ByteSpan counts = segment.ReadBytes(16);
        int total = 0;
        for (uint8_t count : counts) total += count;
        if (total > HuffmanTable::kMostSymbols || size_t(total) > segment.Remaining()) return false;
        HuffmanTable table;
        if (!table.Define(counts.first<16>(), segment.ReadBytes(total))) return false;
        if (id < kMostTables) {
            headers.tables[id] = table;
            if (headers.first_table < 0) headers.first_table = id;
        }
    }
    return true;
}

void ReadFrame(ByteReader segment, uint8_t code, Frame& frame) {
    frame.lossless = code == kSOF3;
    frame.precision = segment.Read<uint8_t>();
    frame.height = segment.Read<uint16_t>();
    frame.width = segment.Read<uint16_t>();
    frame.components = segment.Read<uint8_t>();
    for (int i = 0; i < std::min(frame.components, kMostComponents) && segment.Remaining() >= 3; ++i) {
        frame.ids[i] = segment.Read<uint8_t>();
        segment.Skip(2);
    }
}

bool ReadScan(ByteReader segment, Headers& headers) {
    Scan& scan = headers.scan;
    scan.components = segment.Read<uint8_t>();
    if (scan.components == 0 || scan.components > kMostComponents) return false;
    for (int i = 0; i < scan.components; ++i) {
        const uint8_t id = segment.Read<uint8_t>();
        const int selector = segment.Read<uint8_t>() >> 4;
        scan.place[i] = i;
        for (int c = 0; c < headers.frame.components && c < kMostComponents; ++c)
            if (headers.frame.ids[c] == id) scan.place[i] = c;
        // A table that was never defined falls back to the first one.
        scan.table[i] = selector < kMostTables && headers.tables[selector] ? selector : headers.first_table;
    }
    scan.predictor = segment.Read<uint8_t>();
    segment.Skip(1);
    scan.point_transform = segment.Read<uint8_t>() & 0x0F;
    return true;
}

/// The marker segments up to the first scan.
std::optional<Headers> ReadHeaders(ByteSpan data) {
    Headers headers;
    ByteReader in(data, std::endian::big);
    in.Skip(2);
    bool seen_frame = false;
    while (in.Remaining() >= 2) {
        if (in.Read<uint8_t>() != 0xFF) return std::nullopt;
        uint8_t code = in.Read<uint8_t>();
        while (HasNoSegment(code)) {
            if (in.AtEnd()) return std::nullopt;
            code = in.Read<uint8_t>();
        }
        const int length = in.Read<uint16_t>();
        if (length < 2 || size_t(length - 2) > in.Remaining()) return std::nullopt;
        const ByteReader segment = in.ReadBlock(length - 2);
        if (IsFrameHeader(code)) {
            ReadFrame(segment, code, headers.frame);
            seen_frame = true;
        } else if (code == kDHT) {
            if (!ReadTables(segment, headers)) return std::nullopt;
        } else if (code == kDRI) {
            headers.restart_interval = ByteReader(segment).Read<uint16_t>();
        } else if (code == kSOS) {
            if (headers.first_table < 0 || !seen_frame || !ReadScan(segment, headers)) return std::nullopt;
            headers.data_start = in.Position();
            return headers;
        }
    }
    return std::nullopt;
}

/// Entropy-coded bits, with stuffed zero bytes removed. A marker ends the bits until `Restart` passes it.
class BitReader {
public:
    BitReader(ByteSpan data, size_t start) : data_(data), position_(start) {}

    uint32_t Peek16() {
        if (bits_ < 16) Fill();
        return uint32_t(buffer_ >> 48);
    }

    void Consume(int count) {
        buffer_ <<= count;
        bits_ -= count;
    }

    uint32_t Bits(int count) {
        if (bits_ < count) Fill();
        const uint32_t value = uint32_t(buffer_ >> (64 - count));
        Consume(count);
        return value;
    }

    /// Whether bits were taken that the data does not hold.
    bool Exhausted() const { return padding_ * 8 > bits_; }

    /// Goes on after the next restart marker, at a byte boundary.
    void Restart() {
        buffer_ = 0;
        bits_ = 0;
        padding_ = 0;
        at_marker_ = false;
        while (position_ + 1 < data_.size() &&
               !(data_[position_] == 0xFF && data_[position_ + 1] >= kRST0 && data_[position_ + 1] <= kRST7))
            ++position_;
        position_ = std::min(position_ + 2, data_.size());
    }

private:
    void Fill() {
        while (bits_ <= 56) {
            uint8_t byte = 0;
            const bool padded = at_marker_ || position_ >= data_.size();
            if (!padded) {
                byte = data_[position_];
                if (byte != 0xFF) {
                    ++position_;
                } else if (position_ + 1 < data_.size() && data_[position_ + 1] == 0) {
                    position_ += 2;
                } else {
                    at_marker_ = true;
                    byte = 0;
                }
            }
            if (padded || at_marker_) ++padding_;
            buffer_ |= uint64_t(byte) << (56 - bits_);
            bits_ += 8;
        }
    }

    ByteSpan data_;
    size_t position_;
    uint64_t buffer_ = 0;
    int bits_ = 0;
    /// Of the bytes in the buffer, how many are zeros put there for want of data.
    int padding_ = 0;
    bool at_marker_ = false;
};

int Predict(int predictor, int a, int b, int c) {
    switch (predictor) {
        case 1: return a;
        case 2: return b;
        case 3: return c;
        case 4: return a + b - c;
        case 5: return a + ((b - c) >> 1);
        case 6: return b + ((a - c) >> 1);
        case 7: return (a + b) >> 1;
        default: return a;
    }
}

class ScanDecoder {
public:
    ScanDecoder(ByteSpan data, const Headers& headers, TRasterBitmap& target)
        : headers_(headers),
          frame_(headers.frame),
          scan_(headers.scan),
          bits_(data, headers.data_start),
          target_(target),
          components_(scan_.components),
          above_(size_t(frame_.width) * components_),
          row_(above_.size()),
          initial_(1 << std::max(0, frame_.precision - scan_.point_transform - 1)),
          mask_(target.PixelFormat() == ra16g ? 0xFFFF : 0xFF) {}

    /// False when the data ends before the rows that the target takes.
    bool Decode() {
        const int width = std::min(frame_.width, target_.Width());
        const int height = std::min(frame_.height, target_.Height());
        int64_t in_interval = 0;
        int interval_row = 0, interval_column = 0;
        // Rows below the target's would not be kept.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < frame_.width; ++x) {
                if (headers_.restart_interval > 0 && in_interval == headers_.restart_interval) {
                    bits_.Restart();
                    in_interval = 0;
                    interval_row = y;
                    interval_column = x;
                }
                const bool interval_start = y == interval_row && x == interval_column;
                for (int k = 0; k < components_; ++k) {
                    const int at = x * components_ + k;
                    int prediction;
                    if (interval_start) {
                        prediction = initial_;
                    } else if (y == interval_row) {
                        prediction = row_[at - components_];
                    } else if (x == 0) {
                        prediction = above_[at];
                    } else {
                        prediction =
                            Predict(scan_.predictor, row_[at - components_], above_[at], above_[at - components_]);
                    }
                    row_[at] = (prediction + Difference(*headers_.tables[scan_.table[k]])) & mask_;
                }
                ++in_interval;
            }
            if (bits_.Exhausted()) return false;
            Store(y, width);
            std::swap(row_, above_);
        }
        return true;
    }

private:
    int Difference(const HuffmanTable& table) {
        const HuffmanTable::Match match = table.Lookup(bits_.Peek16());
        bits_.Consume(match.length);
        const int category = match.symbol;
        if (category == 0) return 0;
        if (category >= 16) return 32768;
        const int value = int(bits_.Bits(category));
        return value >= 1 << (category - 1) ? value : value - (1 << category) + 1;
    }

    void Store(int y, int width) {
        const int shift = scan_.point_transform;
        uint8_t* out = target_.RowPointer(y);
        if (mask_ == 0xFFFF) {
            auto* words = reinterpret_cast<uint16_t*>(out);
            for (int x = 0; x < width; ++x) words[x] = uint16_t(row_[x * components_] << shift);
            return;
        }
        const int channels = target_.ChannelCount();
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < std::min(channels, components_); ++k)
                out[x * channels + scan_.place[k]] = uint8_t((row_[x * components_ + k] << shift) & mask_);
    }

    const Headers& headers_;
    const Frame& frame_;
    const Scan& scan_;
    BitReader bits_;
    TRasterBitmap& target_;
    const int components_;
    std::vector<int> above_, row_;
    const int initial_;
    const int mask_;
};

}  // namespace

bool DecodeLosslessJPEG(TStream& stream, TRasterBitmap& target, int64_t size) {
    if (size < kShortestStream) return false;
    const Bytes data = stream.ReadBytes(std::min(size, stream.Remaining()));
    if (int64_t(data.size()) < kShortestStream) return false;
    std::optional<Headers> headers;
    try {
        headers = ReadHeaders(data);
    } catch (const EReadError&) {
        return false;
    }
    if (!headers || !headers->frame.lossless) return false;
    const Frame& frame = headers->frame;
    const int channels = target.ChannelCount();
    if (frame.width == 0 || frame.height == 0 || headers->scan.components != frame.components ||
        frame.components != (channels == 3 ? 3 : 1) || headers->scan.predictor < 1 || headers->scan.predictor > 7 ||
        frame.precision < 2 || frame.precision > 16)
        return false;
    return ScanDecoder(data, *headers, target).Decode();
}

}  // namespace reelpost::image
