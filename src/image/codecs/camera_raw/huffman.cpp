#include "image/codecs/camera_raw/huffman.h"

#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {

void ResetHuffmanPool(TRawDecoderState& s) {
    s.node_pool.fill({});
    s.next_free_node = 0;
}

uint16_t BuildHuffmanTree(TRawDecoderState& s, const uint8_t* source, int level) {
    if (level == 0) s.leaf_counter = 0;
    if (s.next_free_node >= kHuffmanPoolSize) throw Exception(": decoder table overflow");
    const auto node = static_cast<uint16_t>(s.next_free_node++);
    int sum = 0, i = 0;
    while (s.leaf_counter >= sum && i < 16) sum += source[i++];
    if (s.leaf_counter < sum) {
        if (level < i) {
            // The children come after their parent, so a child of 0 means none.
            const uint16_t zero = BuildHuffmanTree(s, source, level + 1);
            const uint16_t one = BuildHuffmanTree(s, source, level + 1);
            s.node_pool[node].child[0] = zero;
            s.node_pool[node].child[1] = one;
        } else {
            s.node_pool[node].leaf = source[16 + s.leaf_counter++];
        }
    }
    return node;
}

int DecodeSymbol(TRawDecoderState& s, uint16_t root) {
    uint16_t node = root;
    while (s.node_pool[node].child[0]) node = s.node_pool[node].child[TakeBits(s, 1)];
    return s.node_pool[node].leaf;
}

int SignedDifference(uint32_t value, int n) {
    if (n == 0) return 0;
    return value >> (n - 1) & 1 ? static_cast<int>(value) : static_cast<int>(value) - ((1 << n) - 1);
}

}  // namespace reelpost::image
