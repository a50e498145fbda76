#pragma once

#include "image/codecs/common/source_rows.h"
#include "image/codecs/params/io_params.h"
#include "image/codecs/tiff/tiff_tags.h"

namespace reelpost::image {

/// How a page is to be stored.
struct TTIFFWriteVars {
    TIFFCoding Compression = TIFFCoding::None;
    bool TwoDimensional = false;
    TIFFColors Photometric = TIFFColors::RGB;
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    /// The last sample is alpha.
    bool Alpha = false;
    bool Predictor = false;
    TTIFFLZWCompressor LZWCompressor = nullptr;
    TJPEGColorSpace JPEGColorSpace = jcYCbCr;
};

/// Settles how an image is stored, and gives its rows in that form. The image outlives it and is not changed.
class TIFFSource {
public:
    /// Corrects the settings in `params` that do not fit the image or each other.
    TIFFSource(const TRasterBitmap& image, TIOParamsVals& params);

    const TTIFFWriteVars& Vars() const { return vars_; }
    const TRasterBitmap& Image() const { return bilevel_ ? bilevel_->Bits() : image_; }
    /// Of a palette page.
    std::span<const TRGB> Palette() const { return indexed_->Palette(); }
    /// Not for JPEG pages. A row holds until the next is asked for.
    ByteSpan Row(int y);

private:
    void ReduceColors(TIOParamsVals& params);
    void ChooseCompression(const TIOParamsVals& params);
    void ChooseSamples(const TIOParamsVals& params);
    void ChooseJpegSamples(TJPEGColorSpace space);

    void FillGray(int y);
    void FillRGB(int y);
    void FillCMYK(int y);
    void FillWords(int y);
    void PackSamples(ByteSpan samples);

    const TRasterBitmap& image_;
    ColorRows colors_;
    std::optional<BilevelImage> bilevel_;
    std::optional<IndexedRows> indexed_;
    TTIFFWriteVars vars_;
    Bytes row_, levels_;
};

}  // namespace reelpost::image
