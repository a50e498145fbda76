#include <array>

#include "image/codecs/tiff/code_bits.h"
#include "image/codecs/tiff/fax.h"
#include "image/codecs/tiff/fax_codes.h"
#include "image/codecs/tiff/fax_line.h"

namespace reelpost::image {
namespace {

using namespace fax;

/// What the next `Bits` bits start with.
template <int Bits>
struct CodeTable {
    struct Entry {
        int16_t Value = 0;
        /// 0 for no code.
        uint8_t Length = 0;
    };

    constexpr void Add(Code code, int16_t value) {
        const int spare = Bits - code.Length;
        for (int i = 0; i < 1 << spare; ++i) entries[code.Bits << spare | i] = {value, code.Length};
    }
    Entry Peek(const CodeReader& in) const { return entries[in.Peek(Bits)]; }

    std::array<Entry, 1 << Bits> entries{};
};

constexpr auto MakeRunTable(bool black) {
    CodeTable<13> table;
    for (size_t index = 0; index < kRunCodeCount; ++index) table.Add(RunCode(black, index), RunOfIndex(index));
    return table;
}
constexpr std::array kRunTables{MakeRunTable(false), MakeRunTable(true)};

/// Beside these, a mode is the offset of a vertical code.
enum Mode : int16_t { kPassMode = kVerticalReach + 1, kHorizontalMode };

constexpr auto kModeTable = [] {
    CodeTable<7> table;
    for (int offset = -kVerticalReach; offset <= kVerticalReach; ++offset)
        table.Add(kVertical[offset + kVerticalReach], offset);
    table.Add(kPass, kPassMode);
    table.Add(kHorizontal, kHorizontalMode);
    return table;
}();

/// Clears the bits from `from` up to `to`.
void PaintBlack(uint8_t* row, unsigned from, unsigned to) {
    if (from == to) return;
    const unsigned first = from / 8, last = (to - 1) / 8;
    const uint8_t head = 0xFF >> from % 8, tail = 0xFF80 >> (to - 1) % 8;
    if (first == last) {
        row[first] &= ~(head & tail);
        return;
    }
    row[first] &= ~head;
    row[last] &= ~tail;
    if (last - first > 1) std::memset(row + first + 1, 0, last - first - 1);
}

class FaxDecoder final : public TStripDecoder {
public:
    FaxDecoder(ByteSpan codes, FaxCoding coding, int width)
        : in_(codes), coding_(coding), width_(width), line_(width), reference_(width) {}

    bool ReadRow(std::span<uint8_t> row) override {
        std::swap(line_, reference_);
        line_.Clear();
        const bool found = coding_ <= FaxCoding::Group3OneDimensional ? DecodeLine1D() : DecodeLine2D();
        if (coding_ == FaxCoding::ModifiedHuffman) in_.SkipToByte();
        line_.Close();
        std::ranges::fill(row, 0xFF);
        for (const int* change = line_.Changes(); change[0] < width_; change += 2)
            PaintBlack(row.data(), change[0], change[1]);
        return found;
    }

private:
    bool AtEnd() const { return in_.Remaining() <= 0; }
    bool AtEndOfLine() const { return in_.Peek(kEndOfLine.Length - 1) == 0; }

    /// With the fill bits before it.
    void SkipEndOfLine() {
        while (!AtEnd() && in_.Read(1) == 0) {
        }
    }

    bool Accept(Code code) {
        if (in_.Peek(code.Length) != code.Bits) return false;
        in_.Skip(code.Length);
        return true;
    }

    /// False when the data ends before the line begins.
    bool DecodeLine1D() {
        bool begun = false, in_run = false;
        for (int x = 0; (x < width_ || in_run) && !AtEnd();) {
            const auto code = kRunTables[line_.EndsBlack()].Peek(in_);
            if (code.Length != 0) {
                in_.Skip(code.Length);
                x = std::min(x + code.Value, width_);
                in_run = code.Value >= kMakeUpStep;
                if (!in_run) line_.Add(x);
                begun = true;
            } else if (!AtEndOfLine()) {
                // Only eight or more zeros are no code; they go with the one that ends them.
                SkipEndOfLine();
            } else if (begun) {
                break;
            } else {
                SkipEndOfLine();
            }
        }
        return begun;
    }

    /// Negative for a broken run.
    int ReadRun(bool black) {
        for (int run = 0;;) {
            const auto code = kRunTables[black].Peek(in_);
            if (code.Length == 0) return -1;
            in_.Skip(code.Length);
            run = std::min(run + code.Value, width_);
            if (code.Value < kMakeUpStep) return run;
        }
    }

    bool DecodeLine2D() {
        int a0 = -1;
        while (a0 < width_ && !AtEnd()) {
            const auto mode = kModeTable.Peek(in_);
            in_.Skip(mode.Length);
            if (mode.Length != 0) {
                a0 = ApplyMode(mode.Value, a0);
            } else if (Accept(kUncompressed[0]) || Accept(kUncompressed[1])) {
                a0 = DecodeUncompressed(std::max(a0, 0));
            } else if (!AtEndOfLine()) {
                in_.Skip(1);
            } else if (a0 >= 0) {
                break;
            } else {
                SkipEndOfLine();
                if (coding_ == FaxCoding::Group4 && AtEndOfLine()) return false;
                if (in_.Read(1) == 1) return DecodeLine1D();
            }
        }
        return a0 >= 0;
    }

    /// Answers the column reached.
    int ApplyMode(int mode, int a0) {
        const bool black = line_.EndsBlack();
        if (mode == kPassMode) return reference_.EndOfRunAfter(a0, black)[1];
        if (mode != kHorizontalMode) return ChangeAt(std::max({*reference_.EndOfRunAfter(a0, black) + mode, a0, 0}));
        const int first = ReadRun(black), second = ReadRun(!black);
        if (first < 0 || second < 0) return a0;
        return ChangeAt(ChangeAt(std::max(a0, 0) + first) + second);
    }

    int ChangeAt(int x) {
        x = std::min(x, width_);
        line_.Add(x);
        return x;
    }

    /// Each word is some white pixels and a black one, or five white ones; more zeros leave the mode.
    int DecodeUncompressed(int x) {
        constexpr int kAllWhite = 5, kExit = 6;
        if (line_.EndsBlack()) ChangeAt(x);
        while (x < width_ && !AtEndOfLine()) {
            const int zeros = std::countl_zero(in_.Peek(32));
            in_.Skip(zeros + 1);
            if (zeros >= kExit) {
                x = std::min(x + zeros - kExit, width_);
                return in_.Read(1) == 1 ? ChangeAt(x) : x;
            }
            x = zeros == kAllWhite ? x + zeros : ChangeAt(ChangeAt(x + zeros) + 1);
        }
        return x;
    }

    CodeReader in_;
    FaxCoding coding_;
    int width_;
    FaxLine line_, reference_;
};

}  // namespace

std::unique_ptr<TStripDecoder> MakeFaxDecoder(ByteSpan codes, FaxCoding coding, int width) {
    return std::make_unique<FaxDecoder>(codes, coding, width);
}

}  // namespace reelpost::image
