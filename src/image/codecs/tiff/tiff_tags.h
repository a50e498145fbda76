#pragma once

#include <cstdint>

namespace reelpost::image {

enum TTIFFFieldType : uint16_t {
    ttByte = 1,
    ttAscii,
    ttShort,
    ttLong,
    ttRational,
    ttSignedByte,
    ttUndefined,
    ttSignedShort,
    ttSignedLong,
    ttSignedRational,
    ttFloat,
    ttDouble,
};

/// In bytes; 0 for an unknown type.
constexpr int TIFFFieldSize(uint16_t type) {
    constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type <= ttDouble ? kSizes[type] : 0;
}

constexpr int kTIFFHeaderSize = 8;
constexpr int kTIFFEntrySize = 12;
/// Values of at most this many bytes lie in the entry itself.
constexpr int kTIFFInlineSize = 4;

/// The values of the Compression tag.
enum class TIFFCoding : uint16_t {
    None = 1,
    ModifiedHuffman = 2,
    Group3 = 3,
    Group4 = 4,
    LZW = 5,
    OldJPEG = 6,
    JPEG = 7,
    AdobeDeflate = 8,
    PackBits = 32773,
    Deflate = 32946,
};

constexpr bool IsFax(TIFFCoding coding) {
    return coding >= TIFFCoding::ModifiedHuffman && coding <= TIFFCoding::Group4;
}
constexpr bool IsJpeg(TIFFCoding coding) { return coding == TIFFCoding::OldJPEG || coding == TIFFCoding::JPEG; }

/// The values of the PhotometricInterpretation tag.
enum class TIFFColors : uint16_t {
    WhiteIsZero = 0,
    BlackIsZero = 1,
    RGB = 2,
    Palette = 3,
    CMYK = 5,
    YCbCr = 6,
    CIELab = 8,
    ColorFilterArray = 32803,
    LinearRaw = 34892,
};

namespace tiff_tag {
enum : uint16_t {
    NewSubfileType = 254,
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    Photometric = 262,
    FillOrder = 266,
    DocumentName = 269,
    ImageDescription = 270,
    StripOffsets = 273,
    Orientation = 274,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    XResolution = 282,
    YResolution = 283,
    PlanarConfig = 284,
    PageName = 285,
    XPosition = 286,
    YPosition = 287,
    T4Options = 292,
    T6Options = 293,
    ResolutionUnit = 296,
    PageNumber = 297,
    Software = 305,
    Predictor = 317,
    ColorMap = 320,
    TileWidth = 322,
    TileLength = 323,
    TileOffsets = 324,
    TileByteCounts = 325,
    CleanFaxData = 327,
    SubIFDs = 330,
    ExtraSamples = 338,
    SampleFormat = 339,
    JPEGTables = 347,
    JPEGProc = 512,
    JPEGInterchangeFormat = 513,
    JPEGInterchangeFormatLength = 514,
    YCbCrSubsampling = 530,
    XMP = 700,
    Annotations = 32932,
    IPTC = 33723,
    ExifIFD = 34665,
    ICCProfile = 34675,
    GPSInfo = 34853,
    ISOSpeedRatings = 34855,
    TIFFEPStandardID = 37398,
    MakerNote = 37500,
    UserComment = 37510,
    DNGVersion = 50706,
};
}  // namespace tiff_tag

// The values of some of those tags.
constexpr int kTIFFLowBitFirst = 2;
constexpr int kTIFFPlanar = 2;
constexpr int kTIFFHorizontalPredictor = 2;
constexpr int kTIFFPremultipliedAlpha = 1;
constexpr int kTIFFStraightAlpha = 2;
constexpr int kTIFFPerInch = 2;
constexpr int kTIFFPerCentimetre = 3;

}  // namespace reelpost::image
