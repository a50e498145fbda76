#include "image/codecs/tiff/tiff_samples.h"

#include <algorithm>
#include <limits>

#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

/// Closes up the first `kept` of every `stride` samples.
template <typename Sample>
void DropExtraSamples(Sample* row, size_t pixels, size_t stride, size_t kept) {
    if (stride == kept) return;
    for (size_t x = 1; x < pixels; ++x) {
        for (size_t i = 0; i < kept; ++i) row[x * kept + i] = row[x * stride + i];
    }
}

/// Divides the colours of each pixel by its alpha, the last of `stride` samples.
template <typename Sample>
void DivideByAlpha(Sample* row, size_t pixels, size_t stride) {
    constexpr uint64_t kOpaque = std::numeric_limits<Sample>::max();
    for (Sample* pixel = row; pixel < row + pixels * stride; pixel += stride) {
        const uint64_t alpha = pixel[stride - 1];
        if (alpha == 0 || alpha == kOpaque) continue;
        for (size_t i = 0; i + 1 < stride; ++i) pixel[i] = std::min(kOpaque, (pixel[i] * kOpaque + alpha / 2) / alpha);
    }
}

}  // namespace

TIFFSampleStore::Method TIFFSampleStore::MethodFor(const TTIFFVars& page) {
    using Self = TIFFSampleStore;
    constexpr int kMostSamples = 64;
    const int samples = page.SamplesPerPixel, bits = page.BitsPerSample;
    if (!page.UnsignedSamples || samples < 1 || samples > kMostSamples || bits < 1) return nullptr;
    if (page.IsPlanar() && (page.Photometric != TIFFColors::RGB || !page.Has(3, 8))) return nullptr;
    switch (page.Photometric) {
        case TIFFColors::WhiteIsZero:
        case TIFFColors::BlackIsZero:
            if (page.Has(1, 1)) return &Self::StoreBilevel;
            if (page.Has(1, 16) || page.Has(2, 16)) return &Self::StoreGray16;
            return page.Has(1, 2) || page.Has(1, 4) || page.Has(1, 7) || page.Has(1, 8) || page.Has(2, 8)
                       ? &Self::StoreGray
                       : nullptr;
        case TIFFColors::RGB:
            if (page.Has(3, 8) || page.Has(4, 8)) return &Self::StoreRGB;
            if (page.Has(3, 16) || page.Has(4, 16)) return &Self::StoreRGB48;
            return page.Has(1, 16) ? &Self::StoreRGB15 : nullptr;
        case TIFFColors::Palette: return bits <= 8 && !page.ColorMap.empty() ? &Self::StorePalette : nullptr;
        case TIFFColors::CMYK: return (samples >= 4 && bits == 8) || page.Has(4, 16) ? &Self::StoreCMYK : nullptr;
        case TIFFColors::CIELab: return page.Has(3, 8) ? &Self::StoreCIELab : nullptr;
        case TIFFColors::YCbCr:
            return page.Has(3, 8) && page.YCbCrSubsampling == std::array{2, 1} ? &Self::StoreYCbCr : nullptr;
        default: return nullptr;
    }
}

TIFFSampleStore::TIFFSampleStore(const TTIFFVars& page, TRasterBitmap& bitmap, TRasterMask* mask,
                                 TColorProfiles& profiles)
    : page_(page),
      bitmap_(bitmap),
      mask_(mask),
      profiles_(profiles),
      method_(MethodFor(page)),
      stride_(page.SamplesPerPixel),
      premultiplied_(page.ExtraSamples == kTIFFPremultipliedAlpha &&
                     (page.BitsPerSample == 8 || page.BitsPerSample == 16) &&
                     ((page.Photometric == TIFFColors::RGB && stride_ == 4) ||
                      (page.Photometric == TIFFColors::BlackIsZero && stride_ == 2))) {}

void TIFFSampleStore::StoreRow(uint8_t* samples, TPoint at, int count) {
    uint8_t* row = count == bitmap_.Width() ? bitmap_.RowToOverwrite(at.Y) : bitmap_.RowPointer(at.Y);
    const Run run{samples, at, size_t(count), row + int64_t{at.X} * bitmap_.BitCount() / 8};
    if (premultiplied_) UndoPremultipliedAlpha(run);
    (this->*method_)(run);
}

void TIFFSampleStore::UndoPremultipliedAlpha(const Run& run) const {
    if (page_.BitsPerSample == 16) return DivideByAlpha(run.Words(), run.count, stride_);
    DivideByAlpha(run.samples, run.count, stride_);
}

void TIFFSampleStore::StoreAlpha(const Run& run) {
    if (!mask_) return;
    mask_->Full = false;
    uint8_t* alpha = mask_->RowPointer(run.at.Y) + run.at.X;
    const size_t last = stride_ - 1;
    if (page_.BitsPerSample == 16) {
        for (size_t x = 0; x < run.count; ++x) alpha[x] = run.Words()[x * stride_ + last] >> 8;
    } else {
        for (size_t x = 0; x < run.count; ++x) alpha[x] = run.samples[x * stride_ + last];
    }
}

void TIFFSampleStore::Convert(const uint8_t* pixels, TColorModel model, const Run& run) {
    ConvertColorRow(pixels, model, run.target, cmBGR, run.count, &profiles_);
}

void TIFFSampleStore::StoreBilevel(const Run& run) {
    const size_t size = PixelBytes(run.count, 1);
    if ((page_.Photometric == TIFFColors::WhiteIsZero) != IsFax(page_.Compression)) InvertBytes(run.samples, size);
    if (run.at.X % 8 != 0) return CopyBits(run.target, run.samples, run.at.X % 8, 0, run.count, size);
    std::copy_n(run.samples, size, run.target);
}

void TIFFSampleStore::StoreGray(const Run& run) {
    if (stride_ == 2) StoreAlpha(run);
    const int scale = 255 / ((1 << page_.BitsPerSample) - 1);
    const uint8_t flip = page_.Photometric == TIFFColors::WhiteIsZero ? 255 : 0;
    const auto level = [&](size_t x) -> uint8_t { return run.samples[x * stride_] * scale ^ flip; };
    if (bitmap_.PixelFormat() == ra8g) {
        for (size_t x = 0; x < run.count; ++x) run.target[x] = level(x);
    } else {
        for (size_t x = 0; x < run.count; ++x) run.Colors()[x] = MakeGray(level(x));
    }
}

void TIFFSampleStore::StoreGray16(const Run& run) {
    if (stride_ == 2) StoreAlpha(run);
    DropExtraSamples(run.Words(), run.count, stride_, 1);
    if (page_.Photometric == TIFFColors::WhiteIsZero) InvertBytes(run.samples, 2 * run.count);
    if (bitmap_.PixelFormat() == ra16g) return void(std::copy_n(run.samples, 2 * run.count, run.target));
    for (size_t x = 0; x < run.count; ++x) run.Colors()[x] = MakeGray(run.Words()[x] >> (page_.GrayBits - 8));
}

void TIFFSampleStore::StorePalette(const Run& run) {
    if (bitmap_.PixelFormat() == ra8p) return void(std::copy_n(run.samples, run.count, run.target));
    if (page_.Has(2, 8)) StoreAlpha(run);
    const bool packed = page_.BitsPerSample == 1, flip = IsFax(page_.Compression);
    for (size_t x = 0; x < run.count; ++x)
        run.Colors()[x] =
            page_.ColorMap[packed ? TestBitMSB(run.samples, x * stride_) != flip : run.samples[x * stride_]];
}

void TIFFSampleStore::StoreRGB(const Run& run) {
    if (stride_ == 4) StoreAlpha(run);
    DropExtraSamples(run.samples, run.count, stride_, 3);
    // Rows with alpha do not go through the colour profile.
    ConvertColorRow(run.samples, cmRGB, run.target, cmBGR, run.count, stride_ == 4 && mask_ ? nullptr : &profiles_);
}

void TIFFSampleStore::StoreRGB15(const Run& run) {
    std::transform(run.Words(), run.Words() + run.count, run.Colors(),
                   [](int word) { return MakeRGB(word >> 10 << 3, word >> 5 << 3, word << 3); });
}

void TIFFSampleStore::StoreRGB48(const Run& run) {
    if (stride_ == 4) StoreAlpha(run);
    DropExtraSamples(run.Words(), run.count, stride_, 3);
    if (bitmap_.PixelFormat() == raRGB48) return void(std::copy_n(run.samples, sizeof(TRGB48) * run.count, run.target));
    Convert(run.samples, std::endian::native == std::endian::little ? cmRGB48 : cmRGB48BigEndian, run);
}

void TIFFSampleStore::StoreCMYK(const Run& run) {
    const size_t size = sizeof(TCMYK) * run.count;
    if (page_.BitsPerSample == 16) {
        for (size_t i = 0; i < size; ++i) run.samples[i] = run.Words()[i] >> 8;
    }
    DropExtraSamples(run.samples, run.count, stride_, sizeof(TCMYK));
    InvertBytes(run.samples, size);
    if (bitmap_.PixelFormat() == raCMYK) return void(std::copy_n(run.samples, size, run.target));
    Convert(run.samples, cmCMYK, run);
}

void TIFFSampleStore::StoreCIELab(const Run& run) { Convert(run.samples, cmCIELab, run); }

void TIFFSampleStore::StoreYCbCr(const Run& run) {
    scratch_.resize(3 * run.count);
    for (size_t x = 0; x < run.count; ++x) {
        const uint8_t* unit = run.samples + x / 2 * 4;
        scratch_[3 * x] = unit[x % 2];
        scratch_[3 * x + 1] = unit[2];
        scratch_[3 * x + 2] = unit[3];
    }
    Convert(scratch_.data(), cmYCbCr, run);
}

}  // namespace reelpost::image
