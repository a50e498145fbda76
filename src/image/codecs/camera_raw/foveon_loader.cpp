#include "image/codecs/camera_raw/huffman.h"
#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

constexpr int kCodeCount = 1024;

/// A code holds its length in bits 27 to 31 and its bits below; the tree grows until each code of the table is a leaf.
uint16_t BuildFoveonTree(TRawDecoderState& s, const std::array<uint32_t, kCodeCount>& table, uint32_t code) {
    if (s.next_free_node >= kHuffmanPoolSize) throw Exception(": decoder table overflow");
    const auto node = static_cast<uint16_t>(s.next_free_node++);
    if (code != 0) {
        for (int i = 0; i < kCodeCount; ++i) {
            if (table[i] != code) continue;
            s.node_pool[node].leaf = i;
            return node;
        }
    }
    const uint32_t length = code >> 27;
    if (length <= 26) {
        const uint32_t longer = (length + 1) << 27 | (code & 0x3FFFFFF) << 1;
        const uint16_t zero = BuildFoveonTree(s, table, longer);
        const uint16_t one = BuildFoveonTree(s, table, longer + 1);
        s.node_pool[node].child[0] = zero;
        s.node_pool[node].child[1] = one;
    }
    return node;
}

/// The Foveon data's bits: 32-bit words, most significant bit first, and each row starting with a fresh word.
struct FoveonBits {
    TRawDecoderState& s;
    int position = -1;
    uint32_t word = 0;

    void StartRow() {
        if (position == 0) Word();
        position = 0;
    }
    uint32_t Word() {
        uint8_t bytes[4]{};
        if (s.stream->Read(bytes, 4) != 4) s.damaged = true;
        return uint32_t{bytes[0]} << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    }
    int Bit() {
        position = (position + 31) & 31;
        if (position == 31) word = Word();
        return word >> position & 1;
    }
    int Symbol(uint16_t root) {
        uint16_t node = root;
        while (s.node_pool[node].child[0]) node = s.node_pool[node].child[Bit()];
        return s.node_pool[node].leaf;
    }
};

}  // namespace

void SigmaFoveonLoadRaw(TRawDecoderState& s) {
    s.Seek(260);
    std::array<int16_t, kCodeCount> differences;
    for (int16_t& difference : differences) difference = static_cast<int16_t>(s.Read16());
    std::array<uint32_t, kCodeCount> codes;
    for (uint32_t& code : codes) code = s.Read32();
    ResetHuffmanPool(s);
    const uint16_t root = BuildFoveonTree(s, codes, 0);

    const LoaderProgress progress(s, s.raw_height);
    FoveonBits bits{s};
    for (int row = 0; row < s.raw_height && !s.damaged; ++row) {
        progress.Row(row);
        int16_t predictor[3]{};
        bits.StartRow();
        const int r = row - s.top_margin;
        for (int col = 0; col < s.raw_width; ++col) {
            for (int c = 0; c < 3; ++c)
                predictor[c] = static_cast<int16_t>(predictor[c] + differences[bits.Symbol(root)]);
            const int x = col - s.left_margin;
            if (r < 0 || r >= s.height || x < 0 || x >= s.width) continue;
            auto& pixel = s.image[static_cast<size_t>(r) * s.width + x];
            for (int c = 0; c < 3; ++c)
                if (predictor[c] > 0) pixel[c] = static_cast<uint16_t>(predictor[c]);
        }
    }
}

}  // namespace reelpost::image
