#include <algorithm>
#include <cstring>

#include "image/codecs/gif/gif_format.h"
#include "image/codecs/gif/gif_lzw.h"

namespace reelpost::image {
namespace {

using namespace gif;

constexpr int kSmallestCodeSize = 2;
/// The first codes are one bit wider, and no code is wider than 12 bits.
constexpr int kLargestCodeSize = kWidestCode - 1;
constexpr int kColorCount = 256;

/// Codes of any width, the least significant bit first.
class CodeReader {
public:
    explicit CodeReader(SubBlockReader& blocks) : blocks_(blocks) {}

    /// -1 when the data is used up.
    int Read(int width) {
        if (bit_count_ < width && !Fill(width)) return -1;
        const int code = bits_ & ((1 << width) - 1);
        bits_ >>= width;
        bit_count_ -= width;
        return code;
    }

    bool HasUnreadBytes() const { return bit_count_ >= 8 || !block_.empty(); }

private:
    bool Fill(int width) {
        if (block_.size() >= sizeof(uint32_t)) return Take<uint32_t>();
        while (bit_count_ < width) {
            if (block_.empty()) block_ = blocks_.Next();
            if (block_.empty()) return false;
            Take<uint8_t>();
        }
        return true;
    }

    template <typename Word>
    bool Take() {
        bits_ |= uint64_t{Load<Word>(block_.data())} << bit_count_;
        bit_count_ += 8 * sizeof(Word);
        block_ = block_.subspan(sizeof(Word));
        return true;
    }

    SubBlockReader& blocks_;
    ByteSpan block_;
    uint64_t bits_ = 0;
    int bit_count_ = 0;
};

/// Every longer string in the table has been written before, so an entry is just a place in the output.
struct String {
    const uint8_t* start = nullptr;
    size_t length = 0;
};

/// A string up to this length is copied in one move, along with whatever follows it.
constexpr size_t kShort = 16;

/// What the codes of single pixels point to, so that they need no case of their own.
constexpr auto kLiterals = [] {
    std::array<uint8_t, 256 + kShort> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i;
    return bytes;
}();

/// The string's last byte may be the first one that is written here.
void CopyString(String string, uint8_t* target, size_t room) {
    if (string.length <= kShort && room >= kShort) {
        std::memmove(target, string.start, kShort);
    } else {
        std::memmove(target, string.start, std::min(string.length, room));
    }
    if (string.length <= room) target[string.length - 1] = string.start[string.length - 1];
}

GIFDataState Decode(SubBlockReader& blocks, int code_size, uint8_t* out, const uint8_t* end) {
    const int clear_code = 1 << code_size;
    const int end_code = clear_code + 1;
    std::array<String, kCodeCount> table;
    for (int code = 0; code < clear_code; ++code) table[code] = {&kLiterals[code % 256], 1};
    CodeReader codes(blocks);
    int next_code = end_code + 1;
    int width = code_size + 1;
    String previous;

    while (out < end) {
        int code = codes.Read(width);
        if (code == clear_code) {
            next_code = end_code + 1;
            width = code_size + 1;
            previous = {};
            continue;
        }
        if (code == end_code && !previous.start && (codes.HasUnreadBytes() || blocks.SkipRest()))
            return GIFDataState::kDamaged;
        if (code < 0 || code == end_code) return GIFDataState::kCutShort;
        // A code size above eight allows literals that no colour table reaches.
        if (code < clear_code && code >= kColorCount) return GIFDataState::kDamaged;

        if (!previous.start) {
            if (code > end_code) code = 0;
        } else if (code > next_code) {
            return GIFDataState::kDamaged;
        } else if (next_code < kCodeCount) {
            table[next_code++] = {previous.start, previous.length + 1};
            if (next_code == 1 << width && width < kWidestCode) ++width;
        }

        const String string = table[code];
        CopyString(string, out, end - out);
        previous = {out, std::min<size_t>(string.length, end - out)};
        out += previous.length;
    }
    return GIFDataState::kComplete;
}

/// Moves each row from where it is stored to where it is shown.
void Deinterlace(uint8_t* indexes, int height, size_t width) {
    std::vector<int> home = StoredRowOrder(height, /*interlaced=*/true);
    for (int row = 0; row < height; ++row) {
        while (home[row] != row) {
            const int other = home[row];
            std::swap_ranges(indexes + row * width, indexes + (row + 1) * width, indexes + other * width);
            std::swap(home[row], home[other]);
        }
    }
}

}  // namespace

GIFDataState ReadGIFImageData(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes) {
    const int64_t start = stream.Position();
    SubBlockReader blocks(stream);
    uint8_t code_size = 0;
    const bool valid =
        stream.Read(&code_size, 1) == 1 && code_size >= kSmallestCodeSize && code_size <= kLargestCodeSize;
    const GIFDataState state =
        valid ? Decode(blocks, code_size, indexes, indexes + int64_t{width} * height) : GIFDataState::kDamaged;
    if (state == GIFDataState::kDamaged) {
        stream.SetPosition(start);
    } else {
        blocks.SkipRest();
        if (interlaced) Deinterlace(indexes, height, width);
    }
    return state;
}

void GIFLZWDecompress(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes) {
    ReadGIFImageData(stream, height, width, interlaced, indexes);
}

}  // namespace reelpost::image
