#include "image/core/filters/gaussian_blur.h"

#include <numeric>

#include "image/core/pixels/numbers.h"

namespace reelpost::image {
namespace {

constexpr int kMaxReach = 100;
constexpr int kFractionBits = 16;

/// Blurs one area of an image whose samples are bytes.
class AreaBlur {
public:
    AreaBlur(TRasterBitmap& image, const TRect& area, double radius)
        : image_(image),
          area_(area),
          channels_(image.ChannelCount()),
          row_size_(size_t(area.Width()) * channels_),
          kernel_(GaussianKernel(radius)),
          reach_(kernel_.size() / 2),
          sums_(row_size_) {}

    void Run(const ProgressCallback& progress) {
        const double percent_per_line = 100.0 / (area_.Width() + area_.Height());
        const auto report = [&](double lines) {
            if (progress) progress(Trunc(lines * percent_per_line));
        };

        Bytes padded(row_size_ + 2 * reach_ * channels_);
        for (int y = 0; y < area_.Height(); ++y) {
            BlurAlongRow(Row(y), padded);
            report(y);
        }

        // All columns advance together, so that rows are read in order. The window holds those around the present one.
        std::vector<Bytes> window(kernel_.size());
        const auto take = [&](int y) {
            const uint8_t* row = Row(ClampInt(y, 0, area_.Height() - 1));
            std::rotate(window.begin(), window.begin() + 1, window.end());
            window.back().assign(row, row + row_size_);
        };
        for (int y = -reach_; y < reach_; ++y) take(y);
        for (int y = 0; y < area_.Height(); ++y) {
            take(y + reach_);
            WriteWeightedSum(Row(y), [&](size_t tap) { return window[tap].data(); });
            report(area_.Height() + double(y) * area_.Width() / area_.Height());
        }
    }

private:
    uint8_t* Row(int y) { return image_.RowPointer(area_.Top + y) + size_t(area_.Left) * channels_; }

    void BlurAlongRow(uint8_t* row, Bytes& padded) {
        auto next = padded.begin();
        for (int i = 0; i < reach_; ++i) next = std::copy_n(row, channels_, next);
        next = std::copy_n(row, row_size_, next);
        for (int i = 0; i < reach_; ++i) next = std::copy_n(row + row_size_ - channels_, channels_, next);
        WriteWeightedSum(row, [&](size_t tap) { return &padded[tap * channels_]; });
    }

    template <typename SamplesOf>
    void WriteWeightedSum(uint8_t* row, SamplesOf samples_of) {
        std::ranges::fill(sums_, 1 << (kFractionBits - 1));
        int* sums = sums_.data();
        const size_t count = row_size_;
        for (size_t tap = 0; tap < kernel_.size(); ++tap) {
            const uint8_t* samples = samples_of(tap);
            const int weight = kernel_[tap];
            for (size_t i = 0; i < count; ++i) sums[i] += weight * samples[i];
        }
        for (size_t i = 0; i < count; ++i) row[i] = ClampByte(sums[i] >> kFractionBits);
    }

    TRasterBitmap& image_;
    TRect area_;
    int channels_;
    size_t row_size_;
    std::vector<int> kernel_;
    int reach_;
    std::vector<int> sums_;
};

}  // namespace

std::vector<int> GaussianKernel(double radius) {
    std::vector<double> weights;
    for (int i = -kMaxReach; i <= kMaxReach; ++i) weights.push_back(std::exp(-(i / radius) * (i / radius) / 2));
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    const auto tap = [&](int offset) { return Round(weights[kMaxReach + offset] * (1 << kFractionBits) / total); };

    int reach = kMaxReach;
    while (reach > 1 && tap(reach) == 0) --reach;
    std::vector<int> kernel;
    for (int i = -reach; i <= reach; ++i) kernel.push_back(tap(i));
    return kernel;
}

void GaussianBlur(TRasterBitmap& image, double radius, const ProgressCallback& progress) {
    const bool has_byte_samples = image.PixelFormat() == ra8g || image.PixelFormat() == ra24RGB;
    if (radius > 0 && has_byte_samples && !image.HasNoImage()) AreaBlur(image, image.Bounds(), radius).Run(progress);
}

void GaussianBlurGray8(TRasterBitmap& image, int x1, int y1, int x2, int y2, double radius) {
    if (image.PixelFormat() != ra8g || image.HasNoImage()) return;
    const int last_x = image.Width() - 1, last_y = image.Height() - 1;
    const TRect area{ClampInt(x1, 0, last_x), ClampInt(y1, 0, last_y), ClampInt(x2, 0, last_x) + 1,
                     ClampInt(y2, 0, last_y) + 1};
    if (radius > 0 && !area.IsEmpty()) AreaBlur(image, area, radius).Run({});
}

}  // namespace reelpost::image
