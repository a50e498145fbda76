#include "image/codecs/tiff/tiff_source.h"

#include <algorithm>

#include "image/core/pixels/bits.h"
#include "image/core/pixels/channels.h"

namespace reelpost::image {
namespace {

/// Indexed by `TTIFFCompression`.
constexpr TIFFCoding kCodings[] = {
    TIFFCoding::None,    TIFFCoding::ModifiedHuffman, TIFFCoding::Group3, TIFFCoding::Group3,   TIFFCoding::Group4,
    TIFFCoding::LZW,     TIFFCoding::OldJPEG,         TIFFCoding::JPEG,   TIFFCoding::PackBits, TIFFCoding::Deflate,
    TIFFCoding::Deflate,
};

void CorrectSettings(TIOParamsVals& params, TRasterPixelFormat format) {
    int &samples = params.SamplesPerPixel, &bits = params.BitsPerSample;
    TTIFFPhotometric& colors = params.TIFFPhotometric;
    const auto set = [&](int new_samples, int new_bits, TTIFFPhotometric new_colors) {
        std::tie(samples, bits, colors) = std::tuple(new_samples, new_bits, new_colors);
    };
    if (format == raRGB48) return set(3, 16, tpRGB);
    if (format == raCMYK) return set(4, 8, tpCMYK);
    if (colors == tpPalette && samples > 1) colors = tpRGB;
    if (bits > 8 && samples != 1) set(3, 8, tpRGB);
    if (colors <= tpBlackIsZero && bits == 8 && samples == 3) colors = tpRGB;
    if (colors == tpRGB && samples == 1 && bits == 1) colors = tpBlackIsZero;
    if (colors == tpYCbCr && params.TIFFCompression != tcJPEG) colors = tpRGB;
    if (colors == tpRGB && samples > 3) samples = 3;
    if (colors == tpCMYK && format != ra1g) samples = 4;
}

}  // namespace

TIFFSource::TIFFSource(const TRasterBitmap& image, TIOParamsVals& params) : image_(image), colors_(image) {
    if (params.SamplesPerPixel == 1) ReduceColors(params);
    CorrectSettings(params, bilevel_ ? ra1g : image.PixelFormat() == ra1g ? ra24RGB : image.PixelFormat());
    ChooseCompression(params);
    IsJpeg(vars_.Compression) ? ChooseJpegSamples(params.TIFFJPEGColorSpace) : ChooseSamples(params);
    row_.resize(PixelBytes(image.Width(), vars_.BitsPerSample * vars_.SamplesPerPixel));
}

void TIFFSource::ReduceColors(TIOParamsVals& params) {
    int& bits = params.BitsPerSample;
    if (bits == 1) return void(bilevel_.emplace(image_));
    if ((bits < 2 || bits > 8) && bits != 16) return;
    TTIFFCompression& compression = params.TIFFCompression;
    if (compression != tcLZW && compression != tcPackBits && compression != tcDeflate) compression = tcNone;
    if (image_.PixelFormat() == raRGB48 || image_.PixelFormat() == raCMYK) return;

    const bool gray = indexed_.emplace(image_, 1 << std::min(bits, 8)).IsAllGray();
    params.TIFFPhotometric = gray ? tpBlackIsZero : tpPalette;
    if (!gray) bits = std::min(bits, 8);
}

void TIFFSource::ChooseCompression(const TIOParamsVals& params) {
    if (params.TIFFCompression < std::size(kCodings)) vars_.Compression = kCodings[params.TIFFCompression];
    vars_.TwoDimensional = params.TIFFCompression == tcG3Fax2D;
    vars_.LZWCompressor = params.TIFFLZWCompressor ? params.TIFFLZWCompressor : DefaultTIFFLZWCompressor;
    if ((IsFax(vars_.Compression) && !bilevel_) || (vars_.Compression == TIFFCoding::LZW && !vars_.LZWCompressor))
        vars_.Compression = TIFFCoding::None;
}

void TIFFSource::ChooseJpegSamples(TJPEGColorSpace space) {
    vars_.JPEGColorSpace = space < jcYCCK ? space : jcRGB;
    constexpr std::pair<TIFFColors, int> kLayouts[] = {
        {TIFFColors::RGB, 3}, {TIFFColors::BlackIsZero, 1}, {TIFFColors::YCbCr, 3}, {TIFFColors::CMYK, 4}};
    std::tie(vars_.Photometric, vars_.SamplesPerPixel) = kLayouts[vars_.JPEGColorSpace];
}

void TIFFSource::ChooseSamples(const TIOParamsVals& params) {
    const auto set = [&](TIFFColors colors, int samples, int bits) {
        std::tie(vars_.Photometric, vars_.SamplesPerPixel, vars_.BitsPerSample) = std::tuple(colors, samples, bits);
    };
    const TTIFFPhotometric colors = params.TIFFPhotometric;
    if (bilevel_) return set(IsFax(vars_.Compression) ? TIFFColors::WhiteIsZero : TIFFColors::BlackIsZero, 1, 1);
    if (indexed_)
        return set(colors == tpPalette ? TIFFColors::Palette : TIFFColors::BlackIsZero, 1, params.BitsPerSample);
    if (colors == tpCMYK) return set(TIFFColors::CMYK, 4, 8);
    if (colors == tpCIELab) return set(TIFFColors::CIELab, 3, 8);
    if (image_.PixelFormat() == raRGB48) return set(TIFFColors::RGB, 3, 16);

    const TRasterBitmap* alpha = image_.AlphaChannel();
    vars_.Alpha = alpha && !alpha->Full && vars_.Compression != TIFFCoding::Deflate;
    vars_.Predictor = !alpha && vars_.Compression == TIFFCoding::LZW;
    set(TIFFColors::RGB, vars_.Alpha ? 4 : 3, 8);
}

ByteSpan TIFFSource::Row(int y) {
    if (bilevel_) {
        std::copy_n(Image().RowPointer(y), row_.size(), row_.data());
        if (vars_.Photometric == TIFFColors::WhiteIsZero) InvertBytes(row_.data(), row_.size());
    } else if (vars_.Photometric == TIFFColors::Palette) {
        PackSamples(indexed_->Row(y));
    } else if (vars_.Photometric == TIFFColors::CMYK) {
        FillCMYK(y);
    } else if (vars_.Photometric == TIFFColors::CIELab) {
        ConvertColorRow(colors_.RowBytes(y), cmBGR, row_.data(), cmCIELab, image_.Width());
    } else if (vars_.BitsPerSample == 16 && (image_.PixelFormat() == ra16g || image_.PixelFormat() == raRGB48)) {
        FillWords(y);
    } else {
        indexed_ ? FillGray(y) : FillRGB(y);
    }
    return row_;
}

void TIFFSource::FillWords(int y) {
    const uint16_t* words = image_.Row<uint16_t>(y);
    for (size_t i = 0; i < row_.size() / 2; ++i) Store<uint16_t>(&row_[2 * i], words[i]);
}

void TIFFSource::FillGray(int y) {
    const std::span<const TRGB> colors = colors_.Row(y);
    if (vars_.BitsPerSample == 16) {
        for (size_t x = 0; x < colors.size(); ++x) Store<uint16_t>(&row_[2 * x], colors[x].R * 257);
        return;
    }
    levels_.resize(colors.size());
    std::ranges::transform(colors, levels_.begin(),
                           [shift = 8 - vars_.BitsPerSample](TRGB color) { return color.R >> shift; });
    PackSamples(levels_);
}

void TIFFSource::FillRGB(int y) {
    const std::span<const TRGB> colors = colors_.Row(y);
    uint8_t* out = row_.data();
    if (vars_.Alpha) {
        const uint8_t* alpha = image_.AlphaChannel()->RowPointer(y);
        for (const TRGB color : colors)
            out = std::ranges::copy(std::array{color.R, color.G, color.B, *alpha++}, out).out;
    } else if (vars_.Predictor) {
        TRGB before = kBlack;
        for (const TRGB color : colors) {
            *out++ = color.R - before.R;
            *out++ = color.G - before.G;
            *out++ = color.B - before.B;
            before = color;
        }
    } else {
        CopySwapRB24(out, reinterpret_cast<const uint8_t*>(colors.data()), colors.size());
    }
}

void TIFFSource::FillCMYK(int y) {
    if (image_.PixelFormat() == raCMYK)
        std::copy_n(image_.RowPointer(y), row_.size(), row_.data());
    else
        ConvertColorRow(colors_.RowBytes(y), cmBGR, row_.data(), cmCMYK, image_.Width());
    InvertBytes(row_.data(), row_.size());
}

void TIFFSource::PackSamples(ByteSpan samples) {
    const int bits = vars_.BitsPerSample;
    if (bits == 8) return void(std::ranges::copy(samples, row_.begin()));
    std::ranges::fill(row_, 0);
    for (size_t x = 0; x < samples.size(); ++x) {
        const size_t bit = x * bits;
        const unsigned window = samples[x] << (16 - bits - bit % 8);
        row_[bit / 8] |= window >> 8;
        if (bit % 8 + bits > 8) row_[bit / 8 + 1] |= window;
    }
}

}  // namespace reelpost::image
