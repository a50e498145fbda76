#include "image/codecs/camera_raw/huffman.h"
#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

// Three sets of code lengths and symbols; the file says which.
constexpr uint8_t kFirstTrees[3][29] = {
    {0, 1, 4, 2, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 5, 6, 2, 7, 1, 8, 9, 0, 10, 11, 255},
    {0, 2, 2, 3, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 3, 2, 4, 1, 5, 0, 6, 7, 9, 8, 10, 11, 255},
    {0, 0, 6, 3, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 7, 4, 8, 3, 9, 2, 0, 10, 1, 11, 255},
};
constexpr uint8_t kSecondTrees[3][180] = {
    {0,   2,   2,   2,   1,   4,   2,   1,   2,   5,   1,   1,   0,   0,   0,   139, 3,   4,   2,   5,   1,   6,   7,
     8,   18,  19,  17,  20,  9,   21,  34,  0,   33,  22,  10,  240, 35,  23,  36,  49,  50,  24,  25,  51,  37,  65,
     52,  66,  53,  81,  54,  55,  56,  41,  121, 38,  26,  57,  86,  87,  40,  39,  82,  85,  88,  67,  118, 89,  119,
     84,  97,  249, 113, 120, 117, 150, 151, 73,  183, 83,  215, 116, 182, 152, 71,  72,  149, 105, 153, 145, 250, 184,
     104, 181, 185, 214, 247, 216, 103, 70,  69,  148, 137, 248, 129, 213, 246, 180, 136, 177, 42,  68,  114, 217, 135,
     102, 212, 245, 58,  167, 115, 169, 168, 134, 98,  199, 101, 200, 201, 161, 244, 209, 233, 90,  146, 133, 166, 231,
     147, 232, 193, 198, 122, 100, 225, 74,  106, 230, 179, 241, 211, 165, 138, 178, 154, 186, 132, 164, 99,  229, 197,
     243, 210, 196, 130, 170, 218, 228, 242, 202, 131, 163, 162, 195, 234, 194, 226, 227, 255, 255},
    {0,   2,   2,   1,   4,   1,   4,   1,   3,   3,   1,   0,   0,   0,   0,   140, 2,   3,   1,   4,   5,   18,  17,
     6,   19,  7,   8,   20,  34,  9,   33,  0,   35,  21,  49,  50,  10,  22,  240, 36,  51,  65,  66,  25,  23,  37,
     24,  81,  52,  67,  82,  41,  53,  97,  57,  113, 98,  54,  83,  38,  56,  26,  55,  129, 39,  145, 121, 85,  69,
     40,  114, 89,  161, 177, 68,  105, 84,  88,  209, 250, 87,  225, 241, 185, 73,  71,  99,  106, 249, 86,  70,  168,
     42,  74,  120, 153, 58,  117, 116, 134, 101, 193, 118, 182, 150, 214, 137, 133, 201, 245, 149, 180, 199, 247, 138,
     151, 184, 115, 183, 216, 217, 135, 167, 122, 72,  130, 132, 234, 244, 166, 197, 90,  148, 164, 198, 146, 195, 104,
     181, 200, 228, 229, 230, 233, 162, 163, 227, 194, 102, 103, 147, 170, 212, 213, 231, 248, 136, 154, 215, 119, 196,
     100, 226, 152, 165, 202, 218, 232, 243, 246, 169, 178, 179, 242, 210, 131, 186, 211, 255, 255},
    {0,   0,   6,   2,   1,   3,   3,   2,   5,   1,   2,   2,   8,   10,  0,   117, 4,   5,   3,   6,   2,   7,   1,
     8,   9,   18,  19,  20,  17,  21,  10,  22,  23,  240, 0,   34,  33,  24,  35,  25,  36,  50,  49,  37,  51,  56,
     55,  52,  53,  54,  57,  121, 87,  88,  89,  40,  86,  120, 39,  65,  41,  119, 38,  66,  118, 153, 26,  85,  152,
     151, 249, 72,  84,  150, 137, 71,  183, 73,  250, 117, 104, 182, 103, 105, 185, 184, 216, 82,  215, 136, 181, 116,
     81,  70,  217, 248, 58,  214, 135, 69,  122, 149, 213, 246, 134, 180, 169, 148, 83,  42,  168, 67,  245, 247, 212,
     102, 167, 90,  68,  138, 201, 232, 200, 231, 154, 106, 115, 74,  97,  199, 244, 198, 101, 233, 114, 230, 113, 145,
     147, 166, 218, 146, 133, 98,  243, 197, 178, 164, 132, 186, 100, 165, 179, 210, 129, 229, 211, 170, 196, 202, 242,
     177, 228, 209, 131, 99,  234, 195, 226, 130, 241, 163, 194, 161, 193, 227, 162, 225, 255, 255},
};

constexpr int kBlock = 64;
constexpr uint8_t kSkip = 0xFF;

/// Whether the file stores two more low bits of every sample ahead of the coded data.
bool CanonHasLowBits(TRawDecoderState& s) {
    Bytes head(16384);
    s.Seek(0);
    head.resize(s.stream->Read(head.data(), head.size()));
    bool low = true;
    for (size_t i = 540; i < 540 + 15843 && i + 1 < head.size(); ++i) {
        if (head[i] != 0xFF) continue;
        if (head[i + 1] != 0) return true;
        low = false;
    }
    return low;
}

/// The 64 differences of one block; the first difference holds the running carry.
void ReadBlock(TRawDecoderState& s, uint16_t first, uint16_t second, int (&diff)[kBlock]) {
    std::fill(std::begin(diff), std::end(diff), 0);
    for (int i = 0; i < kBlock; ++i) {
        const int symbol = DecodeSymbol(s, i ? second : first);
        if (symbol == 0 && i) break;
        if (symbol == kSkip) continue;
        i += symbol >> 4;
        const int n = symbol & 15;
        if (n == 0) continue;
        const int d = SignedDifference(TakeBits(s, n), n);
        if (i < kBlock) diff[i] = d;
    }
}

}  // namespace

void CanonCompressedLoadRaw(TRawDecoderState& s) {
    const int set = std::clamp(s.canon_table, 0, 2);
    ResetHuffmanPool(s);
    const uint16_t first = BuildHuffmanTree(s, kFirstTrees[set]);
    const uint16_t second = BuildHuffmanTree(s, kSecondTrees[set]);
    const int raw_width = s.raw_width;
    if (raw_width < 8) {
        s.damaged = true;
        return;
    }
    std::vector<int> band(size_t{8} * raw_width);
    const int low = CanonHasLowBits(s);
    const int shift = 4 - 2 * low;
    s.Seek(540 + int64_t{low} * s.raw_height * raw_width / 4);
    s.skip_stuffed_zero = true;
    TakeBits(s, -1);
    const LoaderProgress progress(s, s.raw_height);
    int carry = 0, base[2] = {512, 512};
    int64_t counter = 0, black_sum = 0;
    for (int row = 0; row < s.raw_height; row += 8) {
        progress.Row(row);
        int* value = band.data();
        std::fill(band.begin(), band.end(), 0);
        for (int block = 0; block < raw_width / 8; ++block) {
            int diff[kBlock];
            ReadBlock(s, first, second, diff);
            diff[0] += carry;
            carry = diff[0];
            for (int i = 0; i < kBlock; ++i, ++counter) {
                if (counter % raw_width == 0) base[0] = base[1] = 512;
                *value++ = base[i & 1] += diff[i];
            }
        }
        if (low) {
            const int64_t resume = s.Position();
            s.Seek(26 + int64_t{row} * raw_width / 4);
            Bytes bits(size_t{2} * raw_width);
            s.ReadData(bits.data(), bits.size());
            int* p = band.data();
            for (uint8_t c : bits) {
                for (int r = 0; r < 8; r += 2, ++p) {
                    *p = *p << 2 | (c >> r & 3);
                    if (raw_width == 2672 && *p < 512) *p += 2;
                }
            }
            s.Seek(resume);
        }
        for (int r = 0; r < 8; ++r) {
            const int site_row = row + r - s.top_margin;
            if (site_row < 0 || site_row >= s.height) continue;
            for (int col = 0; col < raw_width; ++col) {
                const int sample = band[static_cast<size_t>(r) * raw_width + col];
                const int x = col - s.left_margin;
                if (x >= 0 && x < s.width)
                    s.PutSample(site_row, x, (sample << shift) & 0xFFFF);
                else
                    black_sum += sample;
            }
        }
    }
    FinishBits(s);
    if (raw_width > s.width && s.height > 0)
        s.black = static_cast<int>((black_sum << shift) / (int64_t{raw_width - s.width} * s.height));
}

}  // namespace reelpost::image
