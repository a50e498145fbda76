#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

/// The key stream of the DSC-F828: a pad of 127 words seeded from the key, then each word from two earlier ones.
void SonyUnscramble(TRawDecoderState& s, uint32_t* words, size_t count, uint32_t key, bool start) {
    auto& pad = s.sony_pad;
    if (start) {
        for (int p = 0; p < 4; ++p) pad[p] = key = key * 48828125u + 1;
        pad[3] = pad[3] << 1 | (pad[0] ^ pad[2]) >> 31;
        for (int p = 4; p < 127; ++p) pad[p] = (pad[p - 4] ^ pad[p - 2]) << 1 | (pad[p - 3] ^ pad[p - 1]) >> 31;
        for (int p = 0; p < 127; ++p) pad[p] = __builtin_bswap32(pad[p]);
        // Where the stream starts: the first word it makes never reads the pad's unfilled last word.
        s.sony_index = 127;
    }
    for (size_t i = 0; i < count; ++i) {
        const int p = s.sony_index++;
        pad[p & 127] = pad[(p + 1) & 127] ^ pad[(p + 65) & 127];
        words[i] ^= pad[p & 127];
    }
}

uint32_t LittleWord(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

/// The scrambling works on little-endian words.
std::vector<uint32_t> ReadWords(TRawDecoderState& s, size_t count) {
    Bytes bytes(count * 4);
    s.ReadData(bytes.data(), bytes.size());
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i) words[i] = LittleWord(&bytes[4 * i]);
    return words;
}

uint8_t ByteOf(const std::vector<uint32_t>& words, size_t i) { return words[i / 4] >> (8 * (i % 4)) & 0xFF; }

}  // namespace

void SonyF828LoadRaw(TRawDecoderState& s) {
    constexpr int kStoredColumns = 3343;
    s.Seek(200896);
    const uint32_t b = s.Read8();
    s.Seek(200895 + 4 * int64_t{b});
    s.byte_order = kMotorola;
    uint32_t key = s.Read32();

    s.Seek(164600);
    std::vector<uint32_t> head = ReadWords(s, 10);
    SonyUnscramble(s, head.data(), head.size(), key, true);
    key = 0;
    for (int i = 3; i >= 0; --i) key = key << 8 | ByteOf(head, 22 + i);

    s.Seek(862144);
    const LoaderProgress progress(s, s.height);
    int64_t black_sum = 0;
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        std::vector<uint32_t> words = ReadWords(s, s.raw_width / 2);
        SonyUnscramble(s, words.data(), words.size(), key, row == 0);
        for (int col = 0; col < kStoredColumns && col < static_cast<int>(words.size()) * 2; ++col) {
            const int sample = ByteOf(words, 2 * col) << 8 | ByteOf(words, 2 * col + 1);
            const int x = col - s.left_margin;
            if (x >= 0 && x < s.width)
                s.PutSample(row, x, sample);
            else
                black_sum += sample;
        }
    }
    if (s.width < kStoredColumns)
        s.black = static_cast<int>(black_sum / (int64_t{kStoredColumns - s.width} * s.height));
}

}  // namespace reelpost::image
