#include "image/codecs/dicom/grey_levels.h"

#include <cmath>
#include <limits>

namespace reelpost::image::dicom {
namespace {

template <typename Sample>
class Mapper {
public:
    using Signed = std::make_signed_t<Sample>;
    static constexpr double kMost = std::numeric_limits<Sample>::max();

    Mapper(TRasterBitmap& image, const GreyMapping& mapping)
        : image_(image),
          mapping_(mapping),
          samples_per_row_(size_t(image.Width()) * image.BitCount() / 8 / sizeof(Sample)),
          windowed_(mapping.window_center != -1 && mapping.window_width != -1),
          center_(mapping.window_center - 0.5),
          half_(mapping.window_width - 1) {
        low_ = std::trunc(center_ - half_ / 2);
        high_ = std::trunc(center_ + half_ / 2);
    }

    void Run() {
        double lowest = 0;
        ForEach([&](Sample& sample) { lowest = std::min(lowest, Value(sample)); });
        // Found over the whole image first, so that equal samples stay equal.
        const double offset = -lowest;
        Sample smallest = std::numeric_limits<Sample>::max(), largest = 0;
        ForEach([&](Sample& sample) {
            sample = Sample(int64_t(std::trunc(Value(sample) + offset)));
            smallest = std::min(smallest, sample);
            largest = std::max(largest, sample);
        });
        // All samples equal: nothing to stretch.
        if (largest <= smallest) return;
        const double scale = kMost / (largest - smallest);
        ForEach([&](Sample& sample) { sample = Sample(std::trunc((sample - smallest) * scale)); });
    }

private:
    double Value(Sample sample) const {
        const double stored = mapping_.is_signed ? double(Signed(sample)) : double(sample);
        const double v = stored * mapping_.slope + mapping_.intercept;
        if (!windowed_) return v;
        if (v <= low_) return 0;
        if (v >= high_) return kMost;
        return ((v - center_) / half_ + 0.5) * kMost;
    }

    template <typename Visit>
    void ForEach(Visit visit) {
        for (int y = 0; y < image_.Height(); ++y) {
            auto* row = reinterpret_cast<Sample*>(image_.RowPointer(y));
            for (size_t i = 0; i < samples_per_row_; ++i) visit(row[i]);
        }
    }

    TRasterBitmap& image_;
    const GreyMapping& mapping_;
    const size_t samples_per_row_;
    const bool windowed_;
    const double center_, half_;
    double low_ = 0, high_ = 0;
};

}  // namespace

void RescaleWindowAndStretch(TRasterBitmap& image, const GreyMapping& mapping) {
    if (image.PixelFormat() == ra16g) {
        Mapper<uint16_t>(image, mapping).Run();
    } else {
        Mapper<uint8_t>(image, mapping).Run();
    }
}

void InvertSamples(TRasterBitmap& image) {
    const size_t bytes = size_t(image.Width()) * image.BitCount() / 8;
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.RowPointer(y);
        // Both bytes of a 16-bit sample invert alike.
        for (size_t i = 0; i < bytes; ++i) row[i] = ~row[i];
    }
}

}  // namespace reelpost::image::dicom
