#include "image/codecs/camera_raw/foveon.h"

namespace reelpost::image {
namespace {

/// Division by 2^s that truncates toward zero, as the correction formulas shift signed values.
constexpr int64_t Shift(int64_t x, int s) { return x < 0 ? -((-x) >> s) : x >> s; }

/// A correction curve: odd, flat beyond its last value.
class Curve {
public:
    Curve(std::initializer_list<int> start, int fill, int size) : values_(start) { values_.resize(size, fill); }

    int operator()(int64_t i) const {
        const int64_t n = values_.size();
        if (i >= n) return values_.back() + 1;
        if (i >= 0) return values_[i];
        if (i > -n) return -values_[-i];
        return -values_.back() - 1;
    }

private:
    std::vector<int> values_;
};

const Curve& CurveA() {
    static const Curve curve({0,  1,  2,  2,  3,  4,  5,  6,  6,  7,  8,  9,  9,  10, 11, 11, 12, 13, 13, 14,
                              14, 15, 16, 16, 17, 17, 18, 18, 18, 19, 19, 20, 20, 20, 21, 21, 21, 22, 22, 22,
                              23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 25},
                             26, 72);
    return curve;
}
const Curve& CurveB() {
    static const Curve curve({0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7}, 7, 20);
    return curve;
}
const Curve& CurveC() {
    static const Curve curve({0,  1,  1,  2,  2,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  8,  9,  9,  10,
                              10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13},
                             14, 72);
    return curve;
}
const Curve& CurveD() {
    static const Curve curve({0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 7, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 11, 11},
                             12, 36);
    return curve;
}
const Curve& CurveE() {
    static const Curve curve(
        {0,  1,  1,  2,  3,  3,  4,  5,  6,  6,  7,  7,  8,  9,  9,  10, 11, 11, 12, 12, 13, 13, 14, 14, 15,
         15, 16, 16, 17, 17, 18, 18, 18, 19, 19, 19, 20, 20, 20, 21, 21, 21, 21, 22, 22, 22, 22, 22, 23, 23,
         23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25},
        26, 110);
    return curve;
}

/// The image's three channels as signed working values.
struct Planes {
    int width, height;
    std::vector<std::array<int, 3>> p;
    std::array<int, 3>& At(int row, int col) { return p[static_cast<size_t>(row) * width + col]; }
};

void CorrectCrossTerms(Planes& im) {
    constexpr float kFactor[3] = {1.0321f, 1.0f, 1.1124f};
    constexpr int64_t kM[3][9] = {{4141, 37726, 11265, -30437, 16066, -41102, 326, -413, 362},
                                  {1770, -1316, 3480, -2139, 213, -4998, -2381, 3496, -2008},
                                  {-3838, -24025, -12968, 20144, -12195, 30272, -631, -2025, 822}};
    for (int row = 0; row < im.height; ++row) {
        std::array<int, 3> prev = im.At(row, 0);
        for (int col = 0; col < im.width; ++col) {
            std::array<int, 3>& p = im.At(row, col);
            int64_t q[3], product[9];
            for (int c = 0; c < 3; ++c) {
                const int64_t d = p[c] - prev[c];
                prev[c] = p[c];
                q[c] = p[c] + Shift((d + (d * d >> 14)) * 13107, 14);
            }
            for (int c = 0; c < 3; ++c) {
                product[c] = Shift(q[c] * q[c], 14);
                product[3 + 2 - c] = Shift(q[(c + 1) % 3] * q[(c + 2) % 3], 14);
            }
            for (int c = 0; c < 3; ++c) product[6 + c] = Shift(q[c] * product[c], 14);
            for (int c = 0; c < 3; ++c) {
                int64_t sum = 0;
                for (int j = 0; j < 9; ++j) sum += kM[c][j] * product[j];
                const int v = Trunc(static_cast<double>(Shift(sum, 14) + q[c]) * kFactor[c]);
                p[c] = std::clamp(v, 0, 32000);
            }
        }
    }
}

void SmoothFirstChannel(Planes& im) {
    const int w = im.width, h = im.height;
    if (w < 5 || h < 5) return;
    // The horizontal pass of every row, from the values before this step.
    std::vector<int> horizontal(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row)
        for (int col = 2; col < w - 2; ++col)
            horizontal[static_cast<size_t>(row) * w + col] =
                (6 * im.At(row, col)[0] + 4 * (im.At(row, col - 1)[0] + im.At(row, col + 1)[0]) +
                 im.At(row, col - 2)[0] + im.At(row, col + 2)[0] + 8) >>
                4;
    const auto hz = [&](int row, int col) { return horizontal[static_cast<size_t>(row) * w + col]; };
    for (int row = 2; row < h - 2; ++row) {
        int previous = 0;
        for (int col = 2; col < w - 2; ++col) {
            const int smooth = (6 * hz(row, col) + 4 * (hz(row - 1, col) + hz(row + 1, col)) + hz(row - 2, col) +
                                hz(row + 2, col) + 8) >>
                               4;
            if (col == 2) previous = smooth;
            int& p0 = im.At(row, col)[0];
            p0 = std::clamp(static_cast<int>(p0 + Shift(p0 - ((7 * smooth + previous) >> 3), 2)), 0, 10000);
            previous = smooth;
        }
    }
}

void ClampOutliers(Planes& im) {
    for (int row = 1; row < im.height - 1; ++row) {
        std::array<int, 3> left = im.At(row, 0);
        for (int col = 1; col < im.width - 1; ++col) {
            std::array<int, 3>& p = im.At(row, col);
            const std::array<int, 3> original = p;
            for (int c = 0; c < 3; ++c) {
                int low = std::min(left[c], im.At(row, col + 1)[c]), high = std::max(left[c], im.At(row, col + 1)[c]);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy : {-1, 1}) {
                        const int v = im.At(row + dy, col + dx)[c];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                }
                p[c] = std::clamp(p[c], low, high);
            }
            left = original;
        }
    }
}

void CorrectBalance(Planes& im) {
    const int w = im.width, h = im.height;
    if (w < 5 || h < 5) return;
    const Planes before = im;
    for (int row = 2; row < h - 2; ++row) {
        for (int col = 2; col < w - 2; ++col) {
            int64_t box[3]{};
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    for (int c = 0; c < 3; ++c) box[c] += before.p[static_cast<size_t>(row + dy) * w + col + dx][c];
            std::array<int, 3>& p = im.At(row, col);
            const int64_t dsum = 1500 + box[0] + box[1] + box[2];
            const int64_t isum = 60 + p[0] + p[1] + p[2];
            const int64_t ratio = (isum << 16) / dsum;
            int64_t wv[3];
            for (int c = 0; c < 3; ++c) {
                const int64_t t = Shift(box[c] * ratio, 16) - p[c];
                const int64_t u = CurveA()(t) + p[c] - 13 - (c == 1);
                wv[c] = u - CurveB()(u);
            }
            const int64_t m = Shift(wv[0] + 2 * wv[1] + wv[2], 2);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<int>(std::max<int64_t>(wv[c] - CurveB()(wv[c] - m), 0));
        }
    }
}

void ConvertToRgb(Planes& im) {
    constexpr int64_t kR[3][3] = {{7576, -2933, 1279}, {-11594, 29911, -12394}, {4000, -18850, 20772}};
    for (std::array<int, 3>& p : im.p) {
        const std::array<int, 3> in = p;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<int>(std::clamp<int64_t>(
                Shift(kR[c][0] * in[0] + kR[c][1] * in[1] + kR[c][2] * in[2] + 4096, 13), 0, 24000));
    }
}

void BlendChroma(Planes& im) {
    const int qw = im.width / 4, qh = im.height / 4;
    if (qw == 0 || qh == 0) return;
    std::vector<std::array<int, 3>> quarter(static_cast<size_t>(qw) * qh);
    for (int by = qh - 1; by >= 0; --by) {
        for (int bx = 0; bx < qw; ++bx) {
            int64_t sum[3]{};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    for (int c = 0; c < 3; ++c) sum[c] += im.At(by * 4 + y, bx * 4 + x)[c];
            std::array<int, 3>& q = quarter[static_cast<size_t>(by) * qw + bx];
            for (int c = 0; c < 3; ++c)
                q[c] =
                    by == qh - 1
                        ? static_cast<int>(sum[c] >> 4)
                        : static_cast<int>(
                              (int64_t{quarter[static_cast<size_t>(by + 1) * qw + bx][c]} * 1840 + sum[c] * 141) >> 12);
        }
    }
    const int rows = im.height & ~3, cols = im.width & ~3;
    std::vector<std::array<int64_t, 3>> h0(cols), h1(cols), v(cols);
    const Curve* curves[3] = {&CurveC(), &CurveD(), &CurveE()};
    for (int row = 0; row < rows; ++row) {
        std::array<int64_t, 3> a{};
        if (row % 4 == 0) {
            for (int col = cols - 1; col >= 0; --col) {
                const std::array<int, 3>& q = quarter[static_cast<size_t>(row / 4) * qw + col / 4];
                for (int c = 0; c < 3; ++c) a[c] = Shift(q[c] * int64_t{1485} + a[c] * 6707, 13);
                h0[col] = a;
            }
        }
        a = {};
        for (int col = 0; col < cols; ++col) {
            for (int c = 0; c < 3; ++c) a[c] = Shift(h0[col][c] * 1485 + a[c] * 6707, 13);
            h1[col] = a;
        }
        for (int col = 0; col < cols; ++col)
            for (int c = 0; c < 3; ++c)
                v[col][c] = row == 0 ? h1[col][c] : Shift(v[col][c] * 6707 + h1[col][c] * 1485, 13);
        for (int col = 0; col < cols; ++col) {
            std::array<int, 3>& p = im.At(row, col);
            const int64_t dsum = 60 + v[col][0] + v[col][1] + v[col][2];
            const int64_t isum = 60 + p[0] + p[1] + p[2];
            const int64_t ratio = (isum << 16) / dsum;
            int64_t e[3];
            for (int c = 0; c < 3; ++c) e[c] = (*curves[c])(Shift(v[col][c] * ratio, 16) - p[c]);
            const int64_t t = Shift(e[0] + e[1] + e[2], 3);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<int>(std::max<int64_t>(p[c] + e[c] - t, 0));
        }
    }
}

}  // namespace

void FoveonInterpolate(TRawDecoderState& s) {
    Planes im{s.width, s.height, std::vector<std::array<int, 3>>(s.image.size())};
    for (size_t i = 0; i < s.image.size(); ++i)
        for (int c = 0; c < 3; ++c) im.p[i][c] = s.image[i][c];
    CorrectCrossTerms(im);
    SmoothFirstChannel(im);
    ClampOutliers(im);
    CorrectBalance(im);
    ConvertToRgb(im);
    BlendChroma(im);
    for (size_t i = 0; i < s.image.size(); ++i)
        for (int c = 0; c < 3; ++c) s.image[i][c] = static_cast<uint16_t>(std::min(im.p[i][c], 65535));
}

}  // namespace reelpost::image
