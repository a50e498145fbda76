#pragma once

#include <array>

#include "platform/base/stream.h"

namespace reelpost::image::gif {

// What introduces a block, and the kinds of extension.
constexpr uint8_t kExtension = '!';
constexpr uint8_t kImage = ',';
constexpr uint8_t kTrailer = ';';
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;

// The flags of the screen's and of an image's descriptor.
constexpr uint8_t kHasColorTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;
constexpr uint8_t kTableBitsMask = 0x07;

// The flags of a graphic control extension.
constexpr uint8_t kTransparent = 0x01;
constexpr int kDisposalShift = 2;
constexpr int kDisposalMask = 0x07;

constexpr size_t kVersionLength = 6;
constexpr size_t kLongestSubBlock = 255;

constexpr int kWidestCode = 12;
constexpr int kCodeCount = 1 << kWidestCode;

/// The rows of an image in the order in which they are stored.
std::vector<int> StoredRowOrder(int height, bool interlaced);

/// Reads a chain of sub-blocks, which ends at its terminator or with the stream.
class SubBlockReader {
public:
    explicit SubBlockReader(TStream& stream) : stream_(stream) {}

    /// Empty at the end of the chain. The bytes hold until the next call.
    ByteSpan Next();
    /// Answers whether there was anything left.
    bool SkipRest();

private:
    TStream& stream_;
    std::array<uint8_t, kLongestSubBlock> block_;
    bool ended_ = false;
};

/// Appends `data` in sub-blocks of at most `longest` bytes, without a terminator.
void AppendSubBlocks(Bytes& target, ByteSpan data, size_t longest = kLongestSubBlock);

}  // namespace reelpost::image::gif
