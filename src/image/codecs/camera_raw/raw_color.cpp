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

/// The colours that a pixel has no sample of, with the weights of the neighbours that have them.
struct NeighbourCode {
    int offset, shift, color;
};
struct FillCode {
    int color, weight;
};
struct SiteCodes {
    std::vector<NeighbourCode> neighbours;
    std::vector<FillCode> fills;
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

void ApplyWhiteBalance(TRawDecoderState& s) {
    const int white = s.white_level - s.black;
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
        } else if (s.camera_red_multiplier != 0 && s.camera_blue_multiplier != 0) {
            s.channel_multipliers = {s.camera_red_multiplier, 1, s.camera_blue_multiplier, 1};
        }
    }
    if (!s.use_matrix) {
        s.channel_multipliers[0] *= s.red_scale;
        s.channel_multipliers[2] *= s.blue_scale;
    }
    for (auto& pixel : s.image) {
        for (int c = 0; c < colors; ++c) {
            if (pixel[c] == 0) continue;
            const int value = Trunc((pixel[c] - s.black) * static_cast<double>(s.channel_multipliers[c]));
            pixel[c] = static_cast<uint16_t>(std::min(white, std::max(0, value)));
        }
    }
}

void BilinearInterpolate(TRawDecoderState& s) {
    const int width = s.width, height = s.height;
    if (width < 3 || height < 3) return;
    SiteCodes codes[16];
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 2; ++col) {
            SiteCodes& site = codes[row * 2 + col];
            int weights[4]{};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dy == 0 && dx == 0) continue;
                    const int shift = (dy == 0) + (dx == 0);
                    const int color = s.FilterColor(row + 8 + dy, col + 2 + dx);
                    site.neighbours.push_back({(width * dy + dx) * 4 + color, shift, color});
                    weights[color] += 1 << shift;
                }
            }
            const int own = s.FilterColor(row, col);
            for (int k = 0; k < s.colors; ++k)
                if (k != own) site.fills.push_back({k, weights[k]});
        }
    }
    uint16_t* samples = s.image.front().data();
    for (int row = 1; row < height - 1; ++row) {
        for (int col = 1; col < width - 1; ++col) {
            uint16_t* pixel = samples + (static_cast<size_t>(row) * width + col) * 4;
            const SiteCodes& site = codes[(row & 7) * 2 + (col & 1)];
            int sum[4]{};
            for (const NeighbourCode& code : site.neighbours) sum[code.color] += pixel[code.offset] << code.shift;
            for (const FillCode& fill : site.fills)
                pixel[fill.color] = static_cast<uint16_t>(fill.weight ? sum[fill.color] / fill.weight : 0);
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
                    p[j] = static_cast<uint16_t>(Trunc(std::clamp(rgb[j], 0.0, static_cast<double>(s.white_level))));
            }
            const double r = p[0], g = p[1], b = p[2];
            const int luminance = Trunc(std::min(std::sqrt(r * r + g * g + b * b) / 2, 65535.0));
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
        for (int x = s.border; x < s.width - s.border; ++x) {
            const auto& p = s.image[static_cast<size_t>(y) * s.width + x];
            const double factor = curve[p[3]];
            for (int c = 0; c < 3; ++c) {
                const double value = std::min(p[c] * factor, top);
                const int v = Trunc(value);
                if (deep) {
                    row_words[size_t{3} * (x - s.border) + c] = static_cast<uint16_t>(v);
                } else {
                    for (int k = 0; k < repeat_x; ++k)
                        row_bytes[size_t{3} * ((x - s.border) * repeat_x + k) + c] = static_cast<uint8_t>(v);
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
