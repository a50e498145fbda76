#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

/// The variable-length values of one chunk: a 4-bit length for each, then their bits, lowest first.
class ChunkBits {
public:
    explicit ChunkBits(TRawDecoderState& s) : s_(s) {}

    /// Reads the lengths of `n` values; false when one of them is too long, which means the chunk is stored raw.
    bool Start(int n) {
        bool coded = true;
        for (int i = 0; i < n; i += 2) {
            const uint32_t byte = s_.Read8();
            lengths_[i] = byte & 15;
            lengths_[i + 1] = byte >> 4;
            if (lengths_[i] > 12 || lengths_[i + 1] > 12) coded = false;
        }
        buffer_ = 0;
        count_ = 0;
        next_ = 0;
        if (coded && n % 8 == 4) {
            buffer_ = s_.Read8() << 8;
            buffer_ |= s_.Read8();
            count_ = 16;
        }
        return coded;
    }

    /// The next value, a signed difference.
    int Next() {
        const int n = lengths_[next_++ % lengths_.size()];
        if (count_ < n) {
            const uint64_t b0 = s_.Read8(), b1 = s_.Read8(), b2 = s_.Read8(), b3 = s_.Read8();
            buffer_ |= (b0 << 8 | b1 | b2 << 24 | b3 << 16) << count_;
            count_ += 32;
        }
        const auto value = static_cast<uint32_t>(buffer_ & (0xFFFF >> (16 - n)));
        buffer_ >>= n;
        count_ -= n;
        if (n == 0) return 0;
        return value >> (n - 1) & 1 ? static_cast<int>(value) : static_cast<int>(value) - ((1 << n) - 1);
    }

private:
    TRawDecoderState& s_;
    std::array<int, 384> lengths_{};
    uint64_t buffer_ = 0;
    int count_ = 0;
    size_t next_ = 0;
};

/// The bit buffer reads four bytes ahead of the values that it hands out.
constexpr int kLookAhead = 4;

/// Reads past the end beyond what the coding may look ahead mean a file cut short.
void CheckShortReads(TRawDecoderState& s, int look_ahead) {
    if (s.short_reads > look_ahead) s.damaged = true;
}

int Curved(const std::array<uint16_t, 4096>& curve, int value) { return curve[std::clamp(value, 0, 4095)] << 2; }

}  // namespace

void Kodak65000LoadRaw(TRawDecoderState& s) {
    const std::array<uint16_t, 4096> curve = ReadKodakCurve(s);
    s.short_reads = 0;
    const LoaderProgress progress(s, s.height);
    ChunkBits bits(s);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        bool raw = false;
        int predictor[2]{};
        uint32_t words[6]{};
        for (int col = 0; col < s.width; ++col) {
            if (col % 256 == 0) {
                const int64_t start = s.Position();
                raw = !bits.Start(std::min(256, s.width - col));
                if (raw) s.Seek(start);
                predictor[0] = predictor[1] = 0;
            }
            int value;
            if (raw) {
                if (col % 8 == 0)
                    for (uint32_t& word : words) word = s.Read8() << 8 | s.Read8();
                switch (col % 8) {
                    case 0: value = (words[0] >> 12) << 8 | (words[2] >> 12) << 4 | words[4] >> 12; break;
                    case 1: value = (words[1] >> 12) << 8 | (words[3] >> 12) << 4 | words[5] >> 12; break;
                    default: value = words[col % 8 - 2] & 0xFFF;
                }
            } else {
                value = predictor[col & 1] += bits.Next();
            }
            s.PutSample(row, col, Curved(curve, value) & 0xFFFF);
        }
    }
    CheckShortReads(s, kLookAhead);
}

void Kodak65000YuvLoadRaw(TRawDecoderState& s) {
    const std::array<uint16_t, 4096> curve = ReadKodakCurve(s);
    s.short_reads = 0;
    const LoaderProgress progress(s, s.height);
    ChunkBits bits(s);
    for (int row = 0; row + 1 < s.height; row += 2) {
        progress.Row(row);
        int luma[2]{}, u = 0, v = 0;
        for (int col = 0; col + 1 < s.width; col += 2) {
            if (col % 128 == 0) {
                bits.Start(std::min(((s.width - col + 1) * 3) & ~3, 384));
                luma[0] = luma[1] = u = v = 0;
            }
            int e[6];
            for (int& value : e) value = bits.Next();
            const int y00 = luma[0] + e[0], y01 = y00 + e[1];
            const int y10 = luma[1] + e[2], y11 = y10 + e[3];
            luma[0] = y01;
            luma[1] = y11;
            u += e[4];
            v += e[5];
            const int ys[4] = {y00, y01, y10, y11};
            for (int i = 0; i < 4; ++i) {
                auto& pixel = s.image[static_cast<size_t>(row + i / 2) * s.width + col + i % 2];
                const int rgb[3] = {ys[i] + v, ys[i], ys[i] + u};
                for (int c = 0; c < 3; ++c)
                    if (rgb[c] > 0) pixel[c] = static_cast<uint16_t>(Curved(curve, rgb[c]));
            }
        }
    }
    CheckShortReads(s, kLookAhead);
}

}  // namespace reelpost::image
