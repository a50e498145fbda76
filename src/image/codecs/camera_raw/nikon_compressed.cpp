#include "image/codecs/camera_raw/huffman.h"
#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

/// The code lengths count fourteen codes but name thirteen symbols; the last code stands for damage.
constexpr uint8_t kBadSymbol = 0xFF;
constexpr uint8_t kNikonTree[] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 2, 0, 0,  0,  0,  0,
                                  0, 5, 4, 3, 6, 2, 7, 1, 0, 8, 9, 11, 10, 12, kBadSymbol};

}  // namespace

void NikonCompressedLoadRaw(TRawDecoderState& s) {
    ResetHuffmanPool(s);
    const uint16_t root = BuildHuffmanTree(s, kNikonTree);
    s.Seek(s.curve_offset);
    int vertical[4];
    for (int& predictor : vertical) predictor = static_cast<int>(s.Read16());
    const int64_t length = s.Read16();
    if (length == 0 || length * 2 > s.FileSize() - s.Position()) {
        s.damaged = true;
        return;
    }
    std::vector<uint16_t> curve(length);
    for (uint16_t& entry : curve) entry = static_cast<uint16_t>(s.Read16());

    s.Seek(s.data_offset);
    TakeBits(s, -1);
    const LoaderProgress progress(s, s.height);
    int horizontal[2]{};
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        for (int col = 0; col < s.raw_width; ++col) {
            const int n = DecodeSymbol(s, root);
            if (n > 16) {
                s.damaged = true;
                return;
            }
            const int d = SignedDifference(TakeBits(s, n), n);
            if (col < 2)
                horizontal[col] = vertical[2 * (row & 1) + col] += d;
            else
                horizontal[col & 1] += d;
            const int x = col - s.left_margin;
            if (x < 0 || x >= s.width) continue;
            const int value = std::clamp<int>(horizontal[col & 1], 0, static_cast<int>(length) - 1);
            s.PutSample(row, x, curve[value] << 2 & 0xFFFF);
        }
    }
    FinishBits(s);
}

}  // namespace reelpost::image
