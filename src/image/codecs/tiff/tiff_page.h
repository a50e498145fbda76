#pragma once

#include "image/codecs/params/io_params.h"
#include "image/codecs/tiff/tiff_directory.h"

namespace reelpost::image {

/// The tags that say how a page's pixels are stored.
struct TTIFFVars {
    explicit TTIFFVars(const TTIFFDirectory& tags);

    bool IsTiled() const { return TileWidth > 0 || TileLength > 0; }
    bool IsPlanar() const { return PlanarConfig == kTIFFPlanar && SamplesPerPixel > 1; }
    bool IsGray() const { return Photometric <= TIFFColors::BlackIsZero; }
    bool Has(int samples, int bits) const { return SamplesPerPixel == samples && BitsPerSample == bits; }
    bool HasAlpha() const;
    bool IsOldJPEG() const;
    TRasterPixelFormat PixelFormat(bool native) const;

    TIFFFile File;
    int ImageWidth, ImageLength, SamplesPerPixel;
    /// 0 when the samples differ in depth.
    int BitsPerSample;
    bool UnsignedSamples;
    TIFFColors Photometric;
    TIFFCoding Compression;
    int PlanarConfig, Predictor, FillOrder, T4Options, ExtraSamples;
    /// From 1 to the image's length.
    int RowsPerStrip;
    int TileWidth, TileLength;
    /// Of the tiles if there are any, else of the strips.
    std::vector<uint32_t> BlockOffsets, BlockByteCounts;
    std::vector<TRGB> ColorMap;
    std::array<int, 2> YCbCrSubsampling;
    /// How many bits of a 16-bit grey sample are used.
    int GrayBits;
    Bytes JPEGTables;
    int JPEGProc;
    uint32_t JPEGInterchangeFormat, JPEGInterchangeFormatLength;
};

/// Fills the general, TIFF and EXIF fields and the metadata.
void ReadTIFFParams(const TTIFFDirectory& tags, const TTIFFVars& page, TIOParamsVals& params);

}  // namespace reelpost::image
