#include "image/codecs/tiff/code_bits.h"
#include "image/codecs/tiff/fax.h"
#include "image/codecs/tiff/fax_codes.h"
#include "image/codecs/tiff/fax_line.h"

namespace reelpost::image {
namespace {

using namespace fax;

void FindChanges(ByteSpan row, int width, FaxLine& line) {
    line.Clear();
    CodeReader in(row);
    uint32_t before = 0;
    for (int x = 0; x < width; x += 32) {
        const uint32_t bits = in.Read(32);
        uint32_t changes = bits ^ (bits >> 1 | before << 31);
        if (width - x < 32) changes &= ~(~0u >> (width - x));
        while (changes != 0) {
            const int bit = std::countl_zero(changes);
            line.Add(x + bit);
            changes ^= 0x80000000u >> bit;
        }
        before = bits;
    }
    line.Close();
}

class FaxEncoder final : public TStripEncoder {
public:
    FaxEncoder(TStream& stream, FaxCoding coding, int width, bool low_bit_first)
        : stream_(stream),
          coding_(coding),
          width_(width),
          low_bit_first_(low_bit_first),
          line_(width),
          reference_(width),
          // No pixel costs more than two bytes, and the rest is for the codes around a line.
          buffer_(2 * size_t(width) + 16 + CodeWriter::kSlack) {
        out_.Restart(buffer_.data());
    }

    void WriteRow(ByteSpan row) override {
        std::swap(line_, reference_);
        FindChanges(row, width_, line_);
        const bool mixed = coding_ == FaxCoding::Group3TwoDimensional;
        const bool two_dimensional = coding_ == FaxCoding::Group4 || (mixed && has_rows_);
        if (mixed || coding_ == FaxCoding::Group3OneDimensional) Put(kEndOfLine);
        if (mixed) out_.Put(!two_dimensional, 1);
        two_dimensional ? EncodeRuns2D() : EncodeRuns1D();
        if (coding_ == FaxCoding::ModifiedHuffman) out_.PadToByte();
        has_rows_ = true;
        Flush();
    }

    void Finish() override {
        if (coding_ >= FaxCoding::Group3TwoDimensional) Put(kEndOfLine);
        if (coding_ == FaxCoding::Group4) Put(kEndOfLine);
        out_.PadToByte();
        Flush();
    }

private:
    void Put(Code code) { out_.Put(code.Bits, code.Length); }

    void PutRun(unsigned run, bool black) {
        while (run >= kMakeUpStep) {
            const int index = MakeUpIndex(std::min<unsigned>(run, kLongestMakeUp));
            Put(RunCode(black, index));
            run -= RunOfIndex(index);
        }
        Put(RunCode(black, run));
    }

    void EncodeRuns1D() {
        const int* changes = line_.Changes();
        for (int x = 0, i = 0; x < width_; x = changes[i++]) PutRun(changes[i] - x, i % 2 != 0);
    }

    void EncodeRuns2D() {
        const int* a = line_.Changes();
        bool black = false;
        for (int a0 = -1; a0 < width_;) {
            const int* b = reference_.EndOfRunAfter(a0, black);
            if (b[1] < a[0]) {
                Put(kPass);
                a0 = b[1];
            } else if (std::abs(a[0] - b[0]) <= kVerticalReach) {
                Put(kVertical[a[0] - b[0] + kVerticalReach]);
                a0 = *a++;
                black = !black;
            } else {
                Put(kHorizontal);
                PutRun(a[0] - std::max(a0, 0), black);
                PutRun(a[1] - a[0], !black);
                a0 = a[1];
                a += 2;
            }
        }
    }

    void Flush() {
        if (low_bit_first_) ReverseBitsOfBytes(out_.WholeBytes());
        stream_.WriteBytes(out_.WholeBytes());
        out_.Restart(buffer_.data());
    }

    TStream& stream_;
    FaxCoding coding_;
    int width_;
    bool low_bit_first_;
    bool has_rows_ = false;
    FaxLine line_, reference_;
    Bytes buffer_;
    CodeWriter out_;
};

}  // namespace

std::unique_ptr<TStripEncoder> MakeFaxEncoder(TStream& stream, FaxCoding coding, int width, bool low_bit_first) {
    return std::make_unique<FaxEncoder>(stream, coding, width, low_bit_first);
}

}  // namespace reelpost::image
