#pragma once

#include "image/codecs/params/io_params.h"

// The save settings that the parameters preview dialog edits, apart from its controls.

namespace reelpost::image {

/// The formats that the dialog has a page for.
enum TPreviewsFormat : uint8_t { pfJPEG, pfTIFF, pfGIF, pfBMP, pfPCX, pfPNG, pfTGA, pfJ2000 };

struct TBitsAndSamples {
    int Bits;
    int Samples;
    bool operator==(const TBitsAndSamples&) const = default;
};

/// The items of the TIFF compression lists, which hold "LZW" only while an encoder for it is installed.
int TIFFCompressionToIndex(TTIFFCompression compression, bool lzw_available);
TTIFFCompression IndexToTIFFCompression(int index, bool lzw_available);
/// Whether new parameter records get a TIFF LZW encoder.
bool LZWAvailable();

/// What each item of the TIFF full colour list stands for: "B/W", "16", "256", "65536", "16M".
TBitsAndSamples TIFFColorsFormat(int item);
/// What the BMP, PCX, PNG and Targa colour items stand for.
TBitsAndSamples BMPColorsFormat(int item);
TBitsAndSamples PNGColorsFormat(int item);

/// One copy of every setting that the dialog's pages show.
struct TPreviewsValues {
    /// Copies them from a record. Values the dialog cannot show keep what they were.
    void Load(const TIOParamsVals& params);
    /// Writes the settings of one page into a record, and gives it that page's file type.
    void Write(TPreviewsFormat format, TIOParamsVals& params) const;

    int JPEGQuality = 80;
    TJPEGColorSpace JPEGColorSpace = jcYCbCr;
    TJPEGDCTMethod JPEGDCTMethod = jdFast;
    bool JPEGOptimalHuffman = false;
    int JPEGSmooth = 0;
    bool JPEGProgressive = false;

    double J2000Rate = 1;
    TJ2000ColorSpace J2000ColorSpace = j2RGB;

    TTIFFCompression TIFFCompression = tcNone;
    int TIFFImageIndex = 0;
    TTIFFPhotometric TIFFPhotometric = tpRGB;
    int TIFFXPos = 0, TIFFYPos = 0;
    std::string TIFFDocumentName, TIFFImageDescription, TIFFPageName;
    int TIFFPageNumber = 0, TIFFPageCount = 0;
    TTIFFLZWDecompressor TIFFLZWDecompressor = nullptr;
    TTIFFLZWCompressor TIFFLZWCompressor = nullptr;
    /// Those of the TIFF pages.
    int SamplesPerPixel = 3;
    int BitsPerSample = 8;

    int GIFImageIndex = 0;
    int GIFXPos = 0, GIFYPos = 0, GIFDelayTime = 0;
    bool GIFTransparent = false;
    TRGB GIFTransparentColor;
    bool GIFInterlaced = false;
    TRGB GIFBackground;
    int GIFColorBits = 8;

    bool BMPRunLength = false;
    /// 0 to 4: "B/W", "16", "256", "16M", "16M (32bit)".
    int BMPColors = 3;
    bool PCXRunLength = true;
    /// 0 to 3: "B/W", "16", "256", "16M".
    int PCXColors = 3;

    /// 0 to 2: "B/W", "256", "16M"; the same for Targa.
    int PNGColors = 2;
    bool PNGInterlaced = false;
    TRGB PNGBackground;
    TPNGFilter PNGFilter = pnNone;
    int PNGCompression = 5;

    int TGAColors = 2;
    TRGB TGAKeyColor;
    bool TGARunLength = true;
    std::string TGAJobName, TGAImageId;
};

}  // namespace reelpost::image
