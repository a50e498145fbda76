#include "image/codecs/tiff/pack_bits.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

constexpr size_t kLongestRun = 128;
constexpr size_t kShortestRepeat = 4;
constexpr int kNoOperation = -128;

class PackBitsDecoder final : public TStripDecoder {
public:
    explicit PackBitsDecoder(ByteSpan strip) : in_(strip.data()), end_(strip.data() + strip.size()) {}

    bool ReadRow(std::span<uint8_t> row) override {
        uint8_t *out = row.data(), *const out_end = out + row.size();
        const uint8_t* in = in_;
        // A run takes a header and at least one byte.
        while (out < out_end && end_ - in >= 2) {
            const int header = static_cast<int8_t>(*in++);
            if (header == kNoOperation) continue;
            const size_t room = out_end - out;
            if (header < 0) {
                const size_t count = std::min<size_t>(1 - header, room);
                std::memset(out, *in++, count);
                out += count;
            } else {
                const size_t literals = std::min<size_t>(header + 1, end_ - in);
                const size_t count = std::min(literals, room);
                std::memmove(out, in, count);
                out += count;
                in += literals;
            }
        }
        in_ = in;
        return out == out_end;
    }

private:
    const uint8_t *in_, *end_;
};

/// Where the next run that is worth a repeat code starts; the row's length when there is none.
size_t FindRepeat(ByteSpan row) {
    size_t at = 0;
    // Eight neighbouring pairs at a time: a repeat is three equal pairs in a row.
    for (constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7F; at + 9 <= row.size(); at += 6) {
        const uint64_t difference = Load<uint64_t>(&row[at]) ^ Load<uint64_t>(&row[at + 1]);
        const uint64_t equal = ~(((difference & kLow) + kLow) | difference | kLow);
        if (const uint64_t starts = equal & equal >> 8 & equal >> 16) return at + std::countr_zero(starts) / 8;
    }
    for (; at + kShortestRepeat <= row.size(); ++at) {
        if (Load<uint32_t>(&row[at]) == row[at] * 0x01010101u) return at;
    }
    return row.size();
}

class PackBitsEncoder final : public TStripEncoder {
public:
    explicit PackBitsEncoder(TStream& stream) : stream_(stream) {}

    void WriteRow(ByteSpan row) override {
        buffer_.resize(row.size() + row.size() / kLongestRun + 1);
        uint8_t* out = buffer_.data();
        while (!row.empty()) {
            const size_t literals = FindRepeat(row);
            out = PutLiterals(out, row.first(literals));
            row = row.subspan(literals);
            if (row.empty()) break;
            size_t count = kShortestRepeat;
            while (count < std::min(row.size(), kLongestRun) && row[count] == row[0]) ++count;
            *out++ = 1 - count;
            *out++ = row[0];
            row = row.subspan(count);
        }
        stream_.WriteBuffer(buffer_.data(), out - buffer_.data());
    }

    void Finish() override {}

private:
    static uint8_t* PutLiterals(uint8_t* out, ByteSpan bytes) {
        while (!bytes.empty()) {
            const size_t count = std::min(bytes.size(), kLongestRun);
            *out++ = count - 1;
            out = std::copy_n(bytes.data(), count, out);
            bytes = bytes.subspan(count);
        }
        return out;
    }

    TStream& stream_;
    Bytes buffer_;
};

}  // namespace

std::unique_ptr<TStripDecoder> MakePackBitsDecoder(ByteSpan strip) { return std::make_unique<PackBitsDecoder>(strip); }
std::unique_ptr<TStripEncoder> MakePackBitsEncoder(TStream& stream) {
    return std::make_unique<PackBitsEncoder>(stream);
}

}  // namespace reelpost::image
