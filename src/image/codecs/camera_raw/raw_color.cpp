#include "image/codecs/camera_raw/raw_color.h"

#include <cmath>

#include "image/codecs/common/read_target.h"
#include "image/core/pixels/channels.h"

namespace reelpost::image {
namespace {

using Matrix = std::array<std::array<float, 4>, 3>;

void SetMatrix(TRawDecoderState& s, const Matrix& matrix) {
    s.camera_matrix = matrix;
    s.use_matrix = true;
}

/// One neighbour of a pixel: where its own colour's sample lies, relative to the pixel's first channel, and its weight
/// as a shift.
struct NeighbourCode {
    int offset, shift, color;
};
/// A colour that the pixel lacks, and the division by its neighbours' total weight as a multiplication: sums stay
/// below 2^21, where a 40-bit reciprocal divides exactly.
struct FillCode {
    int color;
    uint64_t reciprocal;
};
struct SiteCodes {
    std::array<NeighbourCode, 8> neighbours;
    std::array<FillCode, 3> fills;
    int fill_count = 0;
};

}  // namespace

void BlendDc20Matrix(TRawDecoderState& s, float x) {
    constexpr Matrix kA{
        {{2.25f, 0.75f, -1.75f, -0.25f}, {-0.25f, 0.75f, 0.75f, -0.25f}, {-0.25f, -1.75f, 0.75f, 2.25f}}};
    constexpr Matrix kB{{{1, 0, 0, 0}, {0, 0.5f, 0.5f, 0}, {0, 0, 0, 1}}};
    Matrix blend;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) blend[r][c] = kA[r][c] * x + (1 - x) * kB[r][c];
    SetMatrix(s, blend);
}

void SetSonyMatrix(TRawDecoderState& s) {
    SetMatrix(s, {{{1.321918f, 0, 0.149829f, -0.471747f},
                   {-0.288764f, 1.129213f, -0.486517f, 0.646067f},
                   {0.061336f, -0.199343f, 1.138007f, 0}}});
}

void SetNikonCmygMatrix(TRawDecoderState& s) {
    SetMatrix(s, {{{-1.93628f, 1.800443f, -1.448486f, 2.584324f},
                   {1.405365f, -0.524955f, -0.28909f, 0.40868f},
                   {-1.204965f, 1.082304f, 2.941367f, -1.818705f}}});
}

void SetFoveonMatrix(TRawDecoderState& s) {
    constexpr float kT[3][3] = {{2.0343955f, -0.727533f, -0.3067457f},
                                {-0.2287194f, 1.231793f, -0.0028293f},
                                {-0.0086152f, -0.153336f, 1.1617814f}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.camera_matrix[r][c] = s.channel_multipliers[r] * kT[r][c];
    s.use_matrix = true;
}

void DeriveFourColourMatrix(TRawDecoderState& s) {
    constexpr double kResponse[4][3] = {{0.11, 0.86, 0.08}, {0.5, 0.29, 0.51}, {0.11, 0.92, 0.75}, {0.81, 0.98, 0.08}};
    std::array<std::array<double, 4>, 3> sum{};
    for (int left_out = 0; left_out < 4; ++left_out) {
        int others[3], n = 0;
        for (int c = 0; c < 4; ++c)
            if (c != left_out) others[n++] = c;
        // Gauss-Jordan on [N | I], without pivoting.
        double work[3][6];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 6; ++j) work[i][j] = j < 3 ? kResponse[others[i]][j] : (j - 3 == i);
        for (int i = 0; i < 3; ++i) {
            const double pivot = work[i][i];
            for (double& value : work[i]) value /= pivot;
            for (int j = 0; j < 3; ++j) {
                if (j == i) continue;
                const double factor = work[j][i];
                for (int k = 0; k < 6; ++k) work[j][k] -= factor * work[i][k];
            }
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) sum[j][others[i]] += work[j][3 + i];
    }
    for (int r = 0; r < 3; ++r) {
        const double total = sum[r][0] + sum[r][1] + sum[r][2] + sum[r][3];
        for (int c = 0; c < 4; ++c) s.camera_matrix[r][c] = static_cast<float>(sum[r][c] / total);
    }
    s.use_matrix = true;
}

namespace {

bool IsUsableMultiplier(float multiplier) { return std::isfinite(multiplier) && multiplier > 0; }

}  // namespace

void ApplyWhiteBalance(TRawDecoderState& s) {
    // A black above the white level, as masked columns may give, leaves nothing between them; a damaged file may
    // give a white level beyond what a sample holds.
    const int white = std::clamp(s.white_level - s.black, 0, 0xFFFF);
    s.white_level = white;
    const int colors = s.colors;
    if (s.auto_white_balance || (s.camera_white_balance && s.camera_red_multiplier == -1)) {
        double sum[4]{};
        int64_t count[4]{};
        for (const auto& pixel : s.image) {
            for (int c = 0; c < colors; ++c) {
                if (pixel[c] == 0) continue;
                const int d = pixel[c] - s.black;
                if (d > white - 100) continue;
                sum[c] += std::max(d, 0);
                ++count[c];
            }
        }
        double average[4]{}, largest = 0;
        for (int c = 0; c < colors; ++c) {
            average[c] = count[c] ? sum[c] / count[c] : 0;
            largest = std::max(largest, average[c]);
        }
        // A colour that nothing was counted for keeps its preset.
        for (int c = 0; c < colors; ++c)
            if (average[c] > 0) s.channel_multipliers[c] = static_cast<float>(largest / average[c]);
    }
    if (s.camera_white_balance && s.camera_red_multiplier != -1) {
        double sum[4]{};
        int count[4]{};
        for (int r = 0; r < 8; ++r) {
            for (int k = 0; k < 8; ++k) {
                const int color = s.FilterColor(r, k);
                const int d = s.white_block[r][k] - s.black;
                if (d > 0) sum[color] += d;
                ++count[color];
            }
        }
        double average[4]{}, smallest = 1.7e308, largest = 0;
        for (int c = 0; c < colors; ++c) {
            average[c] = count[c] ? sum[c] / count[c] : 0;
            smallest = std::min(smallest, average[c]);
            largest = std::max(largest, average[c]);
        }
        if (smallest > 0) {
            for (int c = 0; c < colors; ++c) s.channel_multipliers[c] = static_cast<float>(largest / average[c]);
        } else if (IsUsableMultiplier(s.camera_red_multiplier) && IsUsableMultiplier(s.camera_blue_multiplier)) {
            s.channel_multipliers = {s.camera_red_multiplier, 1, s.camera_blue_multiplier, 1};
        }
    }
    if (!s.use_matrix) {
        s.channel_multipliers[0] *= s.red_scale;
        s.channel_multipliers[2] *= s.blue_scale;
    }
    // A balance that a damaged file gives as zero, infinite or not a number leaves its colour as it was.
    for (float& multiplier : s.channel_multipliers)
        if (!IsUsableMultiplier(multiplier)) multiplier = 1;
    for (auto& pixel : s.image) {
        for (int c = 0; c < colors; ++c) {
            if (pixel[c] == 0) continue;
            // In range: a sample times a multiplier. The cast truncates toward zero.
            const double value = (pixel[c] - s.black) * static_cast<double>(s.channel_multipliers[c]);
            pixel[c] = static_cast<uint16_t>(std::clamp(value, 0.0, double(white)));
        }
    }
}

namespace {

/// Whether the pattern is one 2 x 2 block of red, blue and two greens on a diagonal, which most cameras have.
bool IsPlainBayer(const TRawDecoderState& s) {
    if (s.colors != 3 || s.cfa_pattern != (s.cfa_pattern & 0xFF) * 0x01010101u) return false;
    return s.FilterColor(0, 0) == s.FilterColor(1, 1) ? s.FilterColor(0, 0) == 1
                                                      : s.FilterColor(0, 1) == 1 && s.FilterColor(1, 0) == 1;
}

/// The same weighting for such a pattern, where every sum divides by a power of two.
void InterpolatePlainBayer(TRawDecoderState& s) {
    const int width = s.width;
    const ptrdiff_t up = -4 * ptrdiff_t{width}, down = 4 * ptrdiff_t{width};
    uint16_t* samples = s.image.front().data();
    for (int row = 1; row < s.height - 1; ++row) {
        uint16_t* pixel = samples + (static_cast<size_t>(row) * width + 1) * 4;
        for (int col = 1; col < width - 1; ++col, pixel += 4) {
            const int own = s.FilterColor(row, col);
            if (own == 1) {
                const int across = s.FilterColor(row, col + 1), along = s.FilterColor(row + 1, col);
                pixel[across] = static_cast<uint16_t>((pixel[across - 4] + pixel[across + 4]) >> 1);
                pixel[along] = static_cast<uint16_t>((pixel[along + up] + pixel[along + down]) >> 1);
            } else {
                const int other = 2 - own;
                pixel[1] = static_cast<uint16_t>((pixel[1 - 4] + pixel[1 + 4] + pixel[1 + up] + pixel[1 + down]) >> 2);
                pixel[other] = static_cast<uint16_t>((pixel[other + up - 4] + pixel[other + up + 4] +
                                                      pixel[other + down - 4] + pixel[other + down + 4]) >>
                                                     2);
            }
        }
    }
}

}  // namespace

void BilinearInterpolate(TRawDecoderState& s) {
    const int width = s.width, height = s.height;
    if (width < 3 || height < 3) return;
    if (IsPlainBayer(s)) return InterpolatePlainBayer(s);
    SiteCodes codes[16];
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 2; ++col) {
            SiteCodes& site = codes[row * 2 + col];
            int weights[4]{}, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dy == 0 && dx == 0) continue;
                    const int shift = (dy == 0) + (dx == 0);
                    const int color = s.FilterColor(row + 8 + dy, col + 2 + dx);
                    site.neighbours[n++] = {(width * dy + dx) * 4 + color, shift, color};
                    weights[color] += 1 << shift;
                }
            }
            const int own = s.FilterColor(row, col);
            for (int k = 0; k < s.colors; ++k) {
                if (k == own) continue;
                // A colour that no neighbour has stays 0.
                const uint64_t reciprocal = weights[k] ? ((uint64_t{1} << 40) + weights[k] - 1) / weights[k] : 0;
                site.fills[site.fill_count++] = {k, reciprocal};
            }
        }
    }
    uint16_t* samples = s.image.front().data();
    for (int row = 1; row < height - 1; ++row) {
        const SiteCodes* row_codes = &codes[(row & 7) * 2];
        uint16_t* pixel = samples + (static_cast<size_t>(row) * width + 1) * 4;
        for (int col = 1; col < width - 1; ++col, pixel += 4) {
            const SiteCodes& site = row_codes[col & 1];
            uint32_t sum[4]{};
            for (const NeighbourCode& code : site.neighbours) sum[code.color] += pixel[code.offset] << code.shift;
            for (int i = 0; i < site.fill_count; ++i) {
                const FillCode& fill = site.fills[i];
                pixel[fill.color] = static_cast<uint16_t>(sum[fill.color] * fill.reciprocal >> 40);
            }
        }
    }
}

void ConvertCameraRgb(TRawDecoderState& s) {
    s.histogram.fill(0);
    for (int row = s.border; row < s.height - s.border; ++row) {
        for (int col = s.border; col < s.width - s.border; ++col) {
            auto& p = s.image[static_cast<size_t>(row) * s.width + col];
            if (s.colors == 4 && !s.use_matrix) p[1] = static_cast<uint16_t>((p[1] + p[3]) >> 1);
            double rgb[3];
            bool clip = true;
            if (s.colors == 1) {
                rgb[0] = rgb[1] = rgb[2] = p[0];
            } else if (s.use_matrix) {
                for (int j = 0; j < 3; ++j) {
                    rgb[j] = 0;
                    for (int c = 0; c < s.colors; ++c) rgb[j] += double{s.camera_matrix[j][c]} * p[c];
                }
            } else if (s.is_cmy) {
                rgb[0] = p[0] + p[1] - p[2];
                rgb[1] = p[1] + p[2] - p[0];
                rgb[2] = p[2] + p[0] - p[1];
            } else {
                clip = false;
            }
            if (clip) {
                for (int j = 0; j < 3; ++j)
                    p[j] = static_cast<uint16_t>(std::clamp(rgb[j], 0.0, double(std::clamp(s.white_level, 0, 0xFFFF))));
            }
            const double r = p[0], g = p[1], b = p[2];
            const int luminance = static_cast<int>(std::min(std::sqrt(r * r + g * g + b * b) / 2, 65535.0));
            p[3] = static_cast<uint16_t>(luminance);
            ++s.histogram[luminance >> 3];
        }
    }
}

bool WriteOutput(TRawDecoderState& s, TRasterBitmap& bitmap, bool deep) {
    const double fraction = s.make == "FUJIFILM" ? 0.005 : 0.01;
    const int64_t limit = static_cast<int64_t>(fraction * s.width * s.height);
    int64_t total = 0;
    int bucket = 8191;
    for (; bucket > 0; --bucket)
        if ((total += s.histogram[bucket]) > limit) break;
    const double max = bucket ? bucket * 16.0 : 1.0;
    const double mul = s.brightness * 442 / max;
    const double top = deep ? 65535 : 255;
    std::vector<double> curve(65536);
    for (int i = 1; i < 65536; ++i) {
        curve[i] = std::pow(2 * i / max, s.gamma - 1.0) * mul;
        if (deep) curve[i] = curve[i] / 255 * 65535;
    }

    const int out_width = s.width - 2 * s.border, out_height = s.height - 2 * s.border;
    const int repeat_x = s.pixel_aspect_x, repeat_y = s.pixel_aspect_y;
    if (!AllocateReadTarget(bitmap, out_width * repeat_x, out_height * repeat_y, deep ? raRGB48 : ra24RGB))
        return false;
    std::vector<uint8_t> row_bytes(size_t{3} * out_width * repeat_x);
    std::vector<uint16_t> row_words(size_t{3} * out_width);
    for (int y = s.border; y < s.height - s.border; ++y) {
        const int n = y - s.border;
        const auto* p = &s.image[static_cast<size_t>(y) * s.width + s.border];
        if (!deep && repeat_x == 1) {
            // Most images: straight into the bitmap's blue, green and red.
            for (int k = 0; k < repeat_y; ++k) {
                uint8_t* target = bitmap.RowPointer(n * repeat_y + k);
                for (int x = 0; x < out_width; ++x) {
                    const auto& pixel = p[x];
                    const double factor = curve[pixel[3]];
                    for (int c = 0; c < 3; ++c)
                        target[3 * x + 2 - c] = static_cast<uint8_t>(std::min(pixel[c] * factor, top));
                }
            }
            continue;
        }
        for (int x = 0; x < out_width; ++x, ++p) {
            const double factor = curve[(*p)[3]];
            for (int c = 0; c < 3; ++c) {
                // Non-negative, so the cast truncates.
                const auto v = static_cast<int>(std::min((*p)[c] * factor, top));
                if (deep) {
                    row_words[size_t{3} * x + c] = static_cast<uint16_t>(v);
                } else {
                    for (int k = 0; k < repeat_x; ++k)
                        row_bytes[size_t{3} * (x * repeat_x + k) + c] = static_cast<uint8_t>(v);
                }
            }
        }
        for (int k = 0; k < repeat_y; ++k) {
            uint8_t* target = bitmap.RowPointer(n * repeat_y + k);
            if (deep)
                std::memcpy(target, row_words.data(), row_words.size() * 2);
            else
                CopySwapRB24(target, row_bytes.data(), static_cast<size_t>(out_width) * repeat_x);
        }
    }
    s.image.clear();
    s.image.shrink_to_fit();
    return true;
}

}  // namespace reelpost::image
