#include <cstdlib>

#include "image/codecs/camera_raw/huffman.h"
#include "image/codecs/camera_raw/raw_loaders.h"

// The DC40 and DC50 code each band of four rows as one luma plane, on the sites where row + column is even, and two
// chroma planes on the others. Each plane is predicted from the rows above and coded with eighteen small trees.

namespace reelpost::image {
namespace {

/// A leaf of a tree: its depth and its value.
struct KodakLeaf {
    int8_t length, value;
};

// The trees' leaves in the order they are consumed; each tree takes leaves until it is complete.
constexpr KodakLeaf kKodakLeaves[] = {
    {1, 1},   {2, 3},   {3, 4},   {4, 2},   {5, 7},   {6, 5},   {7, 6},   {7, 8},           //
    {1, 0},   {2, 1},   {3, 3},   {4, 4},   {5, 2},   {6, 7},   {7, 6},   {8, 5},  {8, 8},  //
    {2, 1},   {2, 3},   {3, 0},   {3, 2},   {3, 4},   {4, 6},   {5, 5},   {6, 7},  {6, 8},  //
    {2, 0},   {2, 1},   {2, 3},   {3, 2},   {4, 4},   {5, 6},   {6, 7},   {7, 5},  {7, 8},  //
    {2, 1},   {2, 4},   {3, 0},   {3, 2},   {3, 3},   {4, 7},   {5, 5},   {6, 6},  {6, 8},  //
    {2, 3},   {3, 1},   {3, 2},   {3, 4},   {3, 5},   {3, 6},   {4, 7},   {5, 0},  {5, 8},  //
    {2, 3},   {2, 6},   {3, 0},   {3, 1},   {4, 4},   {4, 5},   {4, 7},   {5, 2},  {5, 8},  //
    {2, 4},   {2, 7},   {3, 3},   {3, 6},   {4, 1},   {4, 2},   {4, 5},   {5, 0},  {5, 8},  //
    {2, 6},   {3, 1},   {3, 3},   {3, 5},   {3, 7},   {3, 8},   {4, 0},   {5, 2},  {5, 4},  //
    {2, 0},   {2, 1},   {3, 2},   {3, 3},   {4, 4},   {4, 5},   {5, 6},   {5, 7},  {4, 8},  //
    {1, 0},   {2, 2},   {2, -2},                                                            //
    {1, -3},  {1, 3},                                                                       //
    {2, -17}, {2, -5},  {2, 5},   {2, 17},                                                  //
    {2, -7},  {2, 2},   {2, 9},   {2, 18},                                                  //
    {2, -18}, {2, -9},  {2, -2},  {2, 7},                                                   //
    {2, -28}, {2, 28},  {3, -49}, {3, -9},  {3, 9},   {4, 49},  {5, -79}, {5, 79},          //
    {2, -1},  {2, 13},  {2, 26},  {3, 39},  {4, -16}, {5, 55},  {6, -37}, {6, 76},          //
    {2, -26}, {2, -13}, {2, 1},   {3, -39}, {4, 16},  {5, -55}, {6, -76}, {6, 37},          //
};
constexpr int kTreeCount = 18;
/// The token that is not a tree but a few plain bits: an absolute value.
constexpr int kPlainToken = 18;

constexpr int kPlaneColumns = 386;
constexpr int kBandRows = 4;

using PlaneRow = std::array<int16_t, kPlaneColumns>;
/// A plane's three rows: the one above the pair that a pass decodes, and that pair.
using Plane = std::array<PlaneRow, 3>;

class Dc4050Decoder {
public:
    explicit Dc4050Decoder(TRawDecoderState& s) : s_(s), dc40_(s.model.size() > 2 && s.model[2] == '4') {
        ResetHuffmanPool(s);
        size_t next = 0;
        for (uint16_t& root : roots_) root = BuildTree(next, 0);
        for (Plane& plane : planes_)
            for (PlaneRow& row : plane) row.fill(2048);
        band_.resize(size_t{kBandRows} * s.width);
    }

    void Run() {
        const LoaderProgress progress(s_, s_.height);
        TakeBits(s_, -1);
        for (int band = 0; band < s_.height && !s_.damaged; band += kBandRows) {
            progress.Row(band);
            DecodeBand(band);
        }
        FinishBits(s_);
    }

private:
    /// A node at `depth` takes children until its depth reaches the next leaf's.
    uint16_t BuildTree(size_t& next, int depth) {
        if (s_.next_free_node >= kHuffmanPoolSize) throw Exception(": decoder table overflow");
        const auto node = static_cast<uint16_t>(s_.next_free_node++);
        if (depth < kKodakLeaves[next].length) {
            const uint16_t zero = BuildTree(next, depth + 1);
            const uint16_t one = BuildTree(next, depth + 1);
            s_.node_pool[node].child[0] = zero;
            s_.node_pool[node].child[1] = one;
        } else {
            s_.node_pool[node].leaf = kKodakLeaves[next++].value;
        }
        return node;
    }

    int Token(int tree) {
        if (tree == kPlainToken) return dc40_ ? TakeBits(s_, 5) * 8 + 4 : TakeBits(s_, 6) * 4 + 2;
        return DecodeSymbol(s_, roots_[tree]);
    }

    void DecodeBand(int band) {
        int multipliers[3];
        for (int& m : multipliers) m = static_cast<int>(TakeBits(s_, 6));
        // A multiplier of 0 would divide by zero; no camera writes one.
        if (std::find(std::begin(multipliers), std::end(multipliers), 0) != std::end(multipliers)) {
            s_.damaged = true;
            return;
        }
        std::fill(band_.begin(), band_.end(), 0);
        for (int c = 0; c < 3; ++c) {
            Rescale(c, multipliers[c]);
            for (int pass = 0; pass < (c == 0 ? 2 : 1); ++pass) {
                DecodePass(c, multipliers[c]);
                StorePass(c, pass, multipliers[c]);
                ShiftRows(c);
            }
        }
        FillChroma(band);
    }

    /// Brings the plane's values from the last band's multiplier to this one's.
    void Rescale(int c, int m) {
        int64_t f = ((0x1000000 / last_[c] + 0x7FF) >> 12) * m;
        const int shift = f > 65564 ? 10 : 12;
        f <<= 12 - shift;
        for (PlaneRow& row : planes_[c])
            for (int16_t& v : row) v = static_cast<int16_t>((v * f + (int64_t{1} << (shift - 1)) - 1) >> shift);
        last_[c] = m;
    }

    /// The prediction of the value at row y, column x, from its neighbours above and to the right.
    int Predict(int c, int y, int x) const {
        const Plane& p = planes_[c];
        const int a = p[y - 1][x], b = p[y][x + 1];
        if (c != 0) return (a + b) / 2;
        return (2 * a + p[y - 1][x + 1] + b) / 4;
    }

    /// The four values of rows 1 and 2 at columns col + 1 and col.
    template <typename ValueOf>
    void SetPair(int c, int col, ValueOf value_of) {
        for (int y = 1; y <= 2; ++y)
            for (int x : {col + 1, col}) planes_[c][y][x] = static_cast<int16_t>(value_of(y, x));
    }

    void DecodePass(int c, int m) {
        Plane& p = planes_[c];
        const int half = s_.width / 2;
        p[1][half] = p[2][half] = static_cast<int16_t>(m * 128);
        int tree = 1;
        int col = half;
        while (col > 0 && !s_.damaged) {
            tree = Token(tree);
            if (tree != 0) {
                col -= 2;
                if (tree == 8) {
                    SetPair(c, col, [&](int, int) { return Token(kPlainToken) * m; });
                } else {
                    SetPair(c, col, [&](int y, int x) { return Token(tree + 10) * 16 + Predict(c, y, x); });
                }
                continue;
            }
            int run;
            do {
                run = col > 2 ? Token(9) + 1 : 1;
                for (int k = 0; k < 8 && k < run && col > 0; ++k) {
                    col -= 2;
                    SetPair(c, col, [&](int y, int x) { return Predict(c, y, x); });
                    if (k & 1) {
                        const int step = Token(10) * 16;
                        SetPair(c, col, [&](int y, int x) { return p[y][x] + step; });
                    }
                }
            } while (run == 9);
            // Bits past the end decode forever as the same runs; stop once they are all that is left.
            if (s_.bits_past_end * 8 > s_.bit_count) s_.damaged = true;
        }
    }

    /// The decoded pair of rows, back in the scale of the samples, on the band's sites of the plane.
    void StorePass(int c, int pass, int m) {
        for (int y = 0; y < 2; ++y) {
            const int row = c == 0 ? 2 * pass + y : 2 * y + c - 1;
            for (int x = 0; x < s_.width / 2; ++x) {
                const int v = std::max(planes_[c][y + 1][x] * 16 / m, 0);
                const int col = c == 0 ? 2 * x + y : 2 * x + 2 - c;
                band_[static_cast<size_t>(row) * s_.width + col] = v;
            }
        }
    }

    /// The second decoded row becomes the row above the next pass; luma moves one column to the right.
    void ShiftRows(int c) {
        Plane& p = planes_[c];
        if (c == 0)
            std::copy(p[2].begin(), p[2].end() - 1, p[0].begin() + 1);
        else
            p[0] = p[2];
    }

    /// Chroma sites hold a difference from the luma on either side. At the picture's edges the one neighbour inside
    /// stands for both.
    void FillChroma(int band) {
        const int w = s_.width;
        for (int r = 0; r < kBandRows; ++r) {
            int* row = &band_[static_cast<size_t>(r) * w];
            for (int col = 1 - (r & 1); col < w; col += 2) {
                const int left = row[col > 0 ? col - 1 : col + 1];
                const int right = row[col + 1 < w ? col + 1 : col - 1];
                row[col] = std::clamp((left + right) / 2 + 2 * (row[col] - 2048), 0, 0xFFFF);
            }
            if (band + r >= s_.height) continue;
            for (int col = 0; col < w; ++col) s_.PutSample(band + r, col, row[col]);
        }
    }

    TRawDecoderState& s_;
    const bool dc40_;
    std::array<uint16_t, kTreeCount> roots_{};
    std::array<Plane, 3> planes_{};
    std::array<int, 3> last_{16, 16, 16};
    /// The band's samples, before the chroma sites are filled.
    std::vector<int> band_;
};

}  // namespace

void KodakDc4050LoadRaw(TRawDecoderState& s) {
    // The planes hold half a row each, beside one column of prediction.
    if (s.width < 2 || s.width / 2 > kPlaneColumns - 2 || s.width % 2) {
        s.damaged = true;
        return;
    }
    Dc4050Decoder(s).Run();
}

}  // namespace reelpost::image
