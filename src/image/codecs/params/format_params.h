#pragma once

#include <array>
#include <chrono>

#include "image/codecs/params/lzw_hooks.h"
#include "image/core/metadata/jpeg_markers.h"
#include "image/core/pixels/pixel_types.h"
#include "platform/base/geometry.h"

// What each format's reader reports and its writer obeys. `TIOParamsVals` is made of all of these.

namespace reelpost::image {

enum TJPEGColorSpace : uint8_t { jcRGB, jcGray, jcYCbCr, jcCMYK, jcYCCK };
enum TJPEGDCTMethod : uint8_t { jdAccurate, jdFast, jdFloat };
/// The automatic scale is the smallest whose result still covers the record's `Width` and `Height`.
enum TJPEGScale : uint8_t { jsAutomatic, jsFull, jsHalf, jsQuarter, jsEighth };

struct TJPEGParams {
    TJPEGColorSpace JPEGColorSpace = jcYCbCr;
    int JPEGQuality = 80;
    TJPEGDCTMethod JPEGDCTMethod = jdFast;
    bool JPEGOptimalHuffman = false;
    /// From 0 to 100.
    int JPEGSmooth = 0;
    bool JPEGProgressive = false;
    TJPEGScale JPEGScale = jsFull;
    /// The APPn and COM segments that were read. They are written back.
    TRasterMarkerList JPEGMarkers;
    /// 1, 2, 4 or 8.
    int JPEGScaleUsed = 1;
    /// How often the last read met damage that it could go on from, and the decoder's last message code.
    int JPEGWarningTotal = 0;
    int JPEGWarningCode = 0;
    /// The size before scaling.
    int JPEGFullWidth = 0;
    int JPEGFullHeight = 0;
};

enum TTIFFCompression : uint8_t {
    tcNone,
    tcCCITT1D,
    tcG3Fax1D,
    tcG3Fax2D,
    tcG4Fax,
    tcLZW,
    tcOldJPEG,
    tcJPEG,
    tcPackBits,
    tcDeflate,       ///< Tag value 32946.
    tcAdobeDeflate,  ///< Tag value 8.
    tcOther,
};

enum TTIFFPhotometric : uint8_t {
    tpWhiteIsZero,
    tpBlackIsZero,
    tpRGB,
    tpPalette,
    tpTransparencyMask,
    tpCMYK,
    tpYCbCr,
    tpCIELab,
};

struct TTIFFParams {
    TTIFFCompression TIFFCompression = tcNone;
    /// The page to read, or before which one is inserted.
    int TIFFImageIndex = 0;
    /// The page's sub-image to read in its place; -1 for none.
    int TIFFSubIndex = -1;
    TTIFFPhotometric TIFFPhotometric = tpRGB;
    /// 1 chunky, 2 planar.
    int TIFFPlanarConfig = 1;
    int TIFFXPos = 0;
    int TIFFYPos = 0;
    std::string TIFFDocumentName, TIFFImageDescription, TIFFPageName;
    /// -1 for none.
    int TIFFPageNumber = -1;
    int TIFFPageCount = -1;
    int TIFFOrientation = 1;
    /// Without them, LZW pages cannot be read and are written uncompressed.
    TTIFFLZWDecompressor TIFFLZWDecompressor = DefaultTIFFLZWDecompressor;
    TTIFFLZWCompressor TIFFLZWCompressor = DefaultTIFFLZWCompressor;
    bool TIFFEnableAdjustOrientation = false;
    int TIFFJPEGQuality = 80;
    TJPEGColorSpace TIFFJPEGColorSpace = jcYCbCr;
    /// 0 fastest, 1 default, 2 smallest.
    int TIFFZIPCompression = 1;
    int TIFFImageCount = 0;
    int TIFFFillOrder = 1;
    /// The file that was read is little-endian.
    bool TIFFByteOrder = true;
};

struct TGIFParams {
    std::string GIFVersion = "GIF89a";
    int GIFImageIndex = 0;
    /// The image's place on the logical screen.
    int GIFXPos = 0;
    int GIFYPos = 0;
    /// In hundredths of a second.
    int GIFDelayTime = 0;
    bool GIFTransparent = false;
    TRGB GIFTransparentColor;
    bool GIFInterlaced = false;
    int GIFScreenWidth = 0;
    int GIFScreenHeight = 0;
    TRGB GIFBackground;
    int GIFAspectRatio = 0;
    std::vector<std::string> GIFComments;
    /// 1 leaves the image, 2 restores the background, 3 restores what was there before.
    uint8_t GIFDisposalMethod = 2;
    TGIFLZWDecompressor GIFLZWDecompressor = DefaultGIFLZWDecompressor;
    TGIFLZWCompressor GIFLZWCompressor = DefaultGIFLZWCompressor;
    int GIFImageCount = 0;
};

/// Any other value leaves the choice to the encoder.
enum TPNGFilter : uint8_t { pnNone, pnSub, pnPaeth };

struct TPNGParams {
    bool PNGInterlaced = false;
    TRGB PNGBackground;
    TPNGFilter PNGFilter = pnNone;
    /// From 0 to 9.
    int PNGCompression = 5;
    /// Paired by index.
    std::vector<std::string> PNGTextKeys, PNGTextValues;
};

/// The kind of info header: Windows' of 40 bytes, or OS/2's of 12 or 64.
enum TBMPVersion : uint8_t { bvOther, bvWindows, bvOS2Short, bvOS2Long };
enum TBMPCompression : uint8_t { bcNone, bcRunLength };

struct TBMPParams {
    TBMPVersion BMPVersion = bvWindows;
    TBMPCompression BMPCompression = bcNone;
    /// The fourth byte of 32-bit pixels is alpha.
    bool BMPUseAlpha = false;
};

enum TJ2000ColorSpace : uint8_t { j2Gray, j2RGB, j2YCbCr };
enum TJ2000Progression : uint8_t { j2LRCP, j2RLCP };

struct TJ2000Params {
    TJ2000ColorSpace J2000ColorSpace = j2RGB;
    double J2000Rate = 1;
    TJ2000Progression J2000Progression = j2LRCP;
};

enum TPCXCompression : uint8_t { pcNone, pcRunLength };

struct TPCXParams {
    int PCXVersion = 5;
    TPCXCompression PCXCompression = pcRunLength;
    /// The page to read, or before which one is inserted.
    int DCXImageIndex = 0;
};

struct TIconParams {
    int ICOImageIndex = 0;
    int CURImageIndex = 0;
    /// What transparent pixels become.
    TRGB ICOBackground = kWhite;
    TRGB CURBackground = kWhite;
    int CURHotSpotX = 0;
    int CURHotSpotY = 0;
    /// The images to write. A width of 0 ends the list.
    std::array<TSize, 16> ICOSizes{TSize{64, 64}};
    std::array<int, 16> ICOBitCount{8};
};

struct TTGAParams {
    static std::chrono::local_days Today();

    int TGAXPos = 0;
    int TGAYPos = 0;
    bool TGACompressed = true;
    std::string TGADescriptor, TGAAuthor, TGAImageName;
    std::chrono::local_seconds TGADate = Today();
    TRGB TGAKeyColor;
    double TGAAspectRatio = 1;
    double TGAGamma = 2.2;
    /// An 8-bit image holds grey levels rather than palette indexes.
    bool TGAGrayLevel = false;
};

struct TPXMParams {
    std::vector<std::string> PXMComments;
};

/// Delays are in milliseconds.
struct TVideoParams {
    int AVIFrameCount = 0;
    int AVIFrameDelay = 0;
    int MediaFrameCount = 0;
    int MediaFrameDelay = 0;
};

enum TPSCompression : uint8_t { psRunLength, psG4Fax, psG3Fax, psJPEG };
enum TPDFCompression : uint8_t { pdNone, pdRunLength, pdG4Fax, pdG3Fax, pdJPEG, pdLZW };

/// PostScript and PDF. Paper sizes are in points.
struct TPageParams {
    int PSPaperWidth = 595;
    int PSPaperHeight = 842;
    TPSCompression PSCompression = psG4Fax;
    std::string PSTitle = "No Title";

    int PDFPaperWidth = 595;
    int PDFPaperHeight = 842;
    TPDFCompression PDFCompression = pdG4Fax;
    std::string PDFTitle, PDFAuthor, PDFSubject, PDFKeywords, PDFCreator, PDFProducer;
};

struct TCameraRAWParams {
    /// Each block of 2 x 2 sensor cells becomes one pixel.
    bool RAWHalfSize = false;
    double RAWGamma = 0.6;
    double RAWBrightness = 1;
    double RAWRedScale = 1;
    double RAWBlueScale = 1;
    bool RAWQuickInterpolate = true;
    bool RAWAutoWhiteBalance = false;
    bool RAWCameraWhiteBalance = false;
    /// The two greens are separate colours.
    bool RAWFourColorRGB = false;
    std::string RAWCamera;
    bool RAWGetExifThumbnail = false;
    /// Matches the result's histogram to that of the file's thumbnail.
    bool RAWAutoAdjustColors = false;
};

struct THeaderlessRAWParams {
    bool RAWDataBGR = false;
    bool RAWPlanar = false;
    /// In bits.
    int RAWRowAlign = 8;
    int RAWHeaderSize = 0;
};

struct TPSDParams {
    bool PSDLoadLayers = false;
    /// Loaded layers replace the view's rather than follow them.
    bool PSDReplaceLayers = true;
};

}  // namespace reelpost::image
