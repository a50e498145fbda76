#include "image/views/previews_values.h"

#include <array>

namespace reelpost::image {
namespace {

/// The compressions that the lists offer, in their order; LZW is the one that may be missing.
constexpr std::array kListedCompressions{tcNone, tcCCITT1D, tcG3Fax1D,  tcG3Fax2D, tcG4Fax,
                                         tcLZW,  tcJPEG,    tcPackBits, tcDeflate};

constexpr std::array<TBitsAndSamples, 5> kTIFFColors{{{1, 1}, {4, 1}, {8, 1}, {16, 1}, {8, 3}}};
constexpr std::array<TBitsAndSamples, 5> kBMPColors{{{1, 1}, {4, 1}, {8, 1}, {8, 3}, {8, 3}}};
constexpr std::array<TBitsAndSamples, 3> kPNGColors{{{1, 1}, {8, 1}, {8, 3}}};

template <size_t N>
TBitsAndSamples Item(const std::array<TBitsAndSamples, N>& table, int item) {
    return table.at(std::clamp<size_t>(item, 0, N - 1));
}

/// One sample of 1, 4 or 8 bits gives the first three items; otherwise `other`.
int PaletteColorsItem(const TGeneralParams& params, int other) {
    if (params.SamplesPerPixel != 1) return other;
    switch (params.BitsPerSample) {
        case 1: return 0;
        case 4: return 1;
        case 8: return 2;
        default: return other;
    }
}

int PNGColorsItem(const TGeneralParams& params) {
    if (params.SamplesPerPixel == 1) return params.BitsPerSample == 1 ? 0 : 1;
    return 2;
}

void SetFormat(TIOParamsVals& params, TBitsAndSamples format) {
    params.BitsPerSample = format.Bits;
    params.SamplesPerPixel = format.Samples;
}

}  // namespace

int TIFFCompressionToIndex(TTIFFCompression compression, bool lzw_available) {
    const auto* found = std::find(kListedCompressions.begin(), kListedCompressions.end(), compression);
    if (found == kListedCompressions.end()) return 0;
    const int index = static_cast<int>(found - kListedCompressions.begin());
    if (lzw_available || index < 5) return index;
    // Without an encoder LZW is saved as PackBits, and the later items move up by one.
    return compression == tcLZW ? 6 : index - 1;
}

TTIFFCompression IndexToTIFFCompression(int index, bool lzw_available) {
    if (!lzw_available && index >= 5) ++index;
    return index >= 0 && index < static_cast<int>(kListedCompressions.size()) ? kListedCompressions[index] : tcNone;
}

bool LZWAvailable() { return DefaultTIFFLZWCompressor != nullptr; }

TBitsAndSamples TIFFColorsFormat(int item) { return Item(kTIFFColors, item); }
TBitsAndSamples BMPColorsFormat(int item) { return Item(kBMPColors, item); }
TBitsAndSamples PNGColorsFormat(int item) { return Item(kPNGColors, item); }

void TPreviewsValues::Load(const TIOParamsVals& params) {
    JPEGQuality = params.JPEGQuality;
    JPEGColorSpace = params.JPEGColorSpace;
    if (params.JPEGDCTMethod <= jdFloat) JPEGDCTMethod = params.JPEGDCTMethod;
    JPEGOptimalHuffman = params.JPEGOptimalHuffman;
    JPEGSmooth = params.JPEGSmooth;
    JPEGProgressive = params.JPEGProgressive;

    J2000Rate = params.J2000Rate;
    J2000ColorSpace = params.J2000ColorSpace;

    TIFFLZWDecompressor = params.TIFFLZWDecompressor;
    TIFFLZWCompressor = params.TIFFLZWCompressor;
    TIFFCompression = params.TIFFCompression;
    TIFFImageIndex = params.TIFFImageIndex;
    TIFFPhotometric = params.TIFFPhotometric;
    TIFFXPos = params.TIFFXPos;
    TIFFYPos = params.TIFFYPos;
    TIFFDocumentName = params.TIFFDocumentName;
    TIFFImageDescription = params.TIFFImageDescription;
    TIFFPageName = params.TIFFPageName;
    TIFFPageNumber = params.TIFFPageNumber;
    TIFFPageCount = params.TIFFPageCount;
    SamplesPerPixel = params.SamplesPerPixel;
    BitsPerSample = params.BitsPerSample;

    GIFImageIndex = params.GIFImageIndex;
    GIFXPos = params.GIFXPos;
    GIFYPos = params.GIFYPos;
    GIFDelayTime = params.GIFDelayTime;
    GIFTransparent = params.GIFTransparent;
    GIFTransparentColor = params.GIFTransparentColor;
    GIFInterlaced = params.GIFInterlaced;
    GIFBackground = params.GIFBackground;
    GIFColorBits = params.BitsPerSample;

    BMPRunLength = params.BMPCompression == bcRunLength;
    const bool colour = params.SamplesPerPixel == 3;
    BMPColors =
        colour && (params.BitsPerSample == 5 || params.BitsPerSample == 8) ? 3 : PaletteColorsItem(params, BMPColors);
    PCXRunLength = params.PCXCompression == pcRunLength;
    PCXColors = colour ? 3 : PaletteColorsItem(params, PCXColors);

    PNGColors = PNGColorsItem(params);
    PNGInterlaced = params.PNGInterlaced;
    PNGBackground = params.PNGBackground;
    PNGFilter = params.PNGFilter;
    PNGCompression = params.PNGCompression;

    TGAColors = PNGColorsItem(params);
    TGAKeyColor = params.TGAKeyColor;
    TGARunLength = params.TGACompressed;
    TGAJobName = params.TGAImageName;
    TGAImageId = params.TGADescriptor;
}

void TPreviewsValues::Write(TPreviewsFormat format, TIOParamsVals& params) const {
    switch (format) {
        case pfJPEG:
            params.JPEGQuality = JPEGQuality;
            params.JPEGColorSpace = JPEGColorSpace;
            if (JPEGDCTMethod <= jdFloat) params.JPEGDCTMethod = JPEGDCTMethod;
            params.JPEGOptimalHuffman = JPEGOptimalHuffman;
            params.JPEGSmooth = JPEGSmooth;
            params.JPEGProgressive = JPEGProgressive;
            params.FileType = ioJPEG;
            break;
        case pfTIFF:
            params.TIFFCompression = TIFFCompression;
            params.SetImageIndex(TIFFImageIndex);
            params.TIFFPhotometric = TIFFPhotometric;
            params.TIFFXPos = TIFFXPos;
            params.TIFFYPos = TIFFYPos;
            params.TIFFDocumentName = TIFFDocumentName;
            params.TIFFImageDescription = TIFFImageDescription;
            params.TIFFPageName = TIFFPageName;
            params.TIFFPageNumber = TIFFPageNumber;
            params.TIFFPageCount = TIFFPageCount;
            SetFormat(params, {BitsPerSample, SamplesPerPixel});
            params.FileType = ioTIFF;
            break;
        case pfGIF:
            params.SetImageIndex(GIFImageIndex);
            params.GIFXPos = GIFXPos;
            params.GIFYPos = GIFYPos;
            params.GIFDelayTime = GIFDelayTime;
            params.GIFTransparent = GIFTransparent;
            params.GIFTransparentColor = GIFTransparentColor;
            params.GIFInterlaced = GIFInterlaced;
            params.GIFBackground = GIFBackground;
            params.BitsPerSample = GIFColorBits;
            params.FileType = ioGIF;
            break;
        case pfBMP:
            params.BMPCompression = BMPRunLength ? bcRunLength : bcNone;
            SetFormat(params, BMPColorsFormat(BMPColors));
            params.FileType = ioBMP;
            break;
        case pfPCX:
            params.PCXCompression = PCXRunLength ? pcRunLength : pcNone;
            SetFormat(params, BMPColorsFormat(PCXColors));
            params.FileType = ioPCX;
            break;
        case pfPNG:
            SetFormat(params, PNGColorsFormat(PNGColors));
            params.PNGBackground = PNGBackground;
            params.PNGInterlaced = PNGInterlaced;
            params.PNGFilter = PNGFilter;
            params.PNGCompression = PNGCompression;
            params.FileType = ioPNG;
            break;
        case pfTGA:
            SetFormat(params, PNGColorsFormat(TGAColors));
            params.TGAKeyColor = TGAKeyColor;
            params.TGACompressed = TGARunLength;
            params.TGAImageName = TGAJobName;
            params.TGADescriptor = TGAImageId;
            params.FileType = ioTGA;
            break;
        case pfJ2000:
            SetFormat(params, J2000ColorSpace == j2Gray ? TBitsAndSamples{8, 1} : TBitsAndSamples{8, 3});
            params.J2000ColorSpace = J2000ColorSpace;
            params.J2000Rate = J2000Rate;
            params.FileType = ioJ2K;
            break;
    }
}

}  // namespace reelpost::image
