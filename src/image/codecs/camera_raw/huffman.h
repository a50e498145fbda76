#pragma once

#include "image/codecs/camera_raw/raw_state.h"

// The Huffman trees of the entropy-coded loaders, held in the state's node pool.

namespace reelpost::image {

void ResetHuffmanPool(TRawDecoderState& state);
/// Builds a tree from 16 code counts followed by the symbols in code order, and answers its root. More nodes than the
/// pool holds throw.
uint16_t BuildHuffmanTree(TRawDecoderState& state, const uint8_t* source, int level = 0);
/// The next symbol, one bit at a time from the bit reader.
int DecodeSymbol(TRawDecoderState& state, uint16_t root);
/// An n-bit difference: with its top bit clear it stands for value - (2^n - 1).
int SignedDifference(uint32_t value, int n);

}  // namespace reelpost::image
