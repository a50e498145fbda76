#include "image/codecs/tiff/tiff_page.h"

#include <algorithm>

#include "image/codecs/common/resolution.h"
#include "image/codecs/tiff/exif_tags.h"

namespace reelpost::image {
namespace {

int ReadTIFFBitsPerSample(const TTIFFDirectory& tags) {
    const std::vector<uint32_t> depths = tags.ReadTIFFTagInts(tiff_tag::BitsPerSample);
    if (depths.size() < 2) return tags.GetTIFFTagInt(tiff_tag::BitsPerSample, 1);
    return std::ranges::min(depths) == std::ranges::max(depths) ? depths[0] : 0;
}

std::vector<TRGB> ReadTIFFColorMap(const TTIFFDirectory& tags, int bits) {
    std::vector<uint32_t> values = tags.ReadTIFFTagInts(tiff_tag::ColorMap);
    if (values.empty() || bits < 1 || bits > 16) return {};
    const size_t count = size_t{1} << bits;
    values.resize(3 * count);
    // Some writers store bytes where the format asks for 16-bit levels.
    const int shift = std::ranges::max(values) < 256 ? 0 : 8;
    std::vector<TRGB> colors(count);
    for (size_t i = 0; i < count; ++i)
        colors[i] = MakeRGB(values[i] >> shift, values[count + i] >> shift, values[2 * count + i] >> shift);
    return colors;
}

TTIFFCompression CompressionSetting(const TTIFFVars& page) {
    switch (page.Compression) {
        case TIFFCoding::None: return tcNone;
        case TIFFCoding::ModifiedHuffman: return tcCCITT1D;
        case TIFFCoding::Group3: return page.T4Options & 1 ? tcG3Fax2D : tcG3Fax1D;
        case TIFFCoding::Group4: return tcG4Fax;
        case TIFFCoding::LZW: return tcLZW;
        case TIFFCoding::OldJPEG: return tcOldJPEG;
        case TIFFCoding::JPEG: return tcJPEG;
        case TIFFCoding::AdobeDeflate: return tcAdobeDeflate;
        case TIFFCoding::PackBits: return tcPackBits;
        case TIFFCoding::Deflate: return tcDeflate;
    }
    return tcOther;
}

void ReadMetadata(const TTIFFDirectory& tags, TIOParamsVals& params) {
    params.IPTCInfo.Clear();
    params.IPTCInfo.LoadFromBuffer(tags.ReadTIFFTagBytes(tiff_tag::IPTC));
    const TTIFFEntry* xmp = tags.FindTIFFTag(tiff_tag::XMP);
    params.XMPPacket.clear();
    if (xmp && (xmp->Type == ttByte || xmp->Type == ttUndefined)) params.XMPPacket = AsText(tags.ValueBytes(*xmp));
    if (const TTIFFEntry* marks = tags.FindTIFFTag(tiff_tag::Annotations))
        params.GetImagingAnnot().ReadFromTagData(tags.ValueBytes(*marks));
    if (const TTIFFEntry* profile = tags.FindTIFFTag(tiff_tag::ICCProfile))
        params.GetImageICCProfile().LoadFromBuffer(tags.ValueBytes(*profile));
}

void ReadResolution(const TTIFFDirectory& tags, TIOParamsVals& params) {
    params.EXIFResolutionUnit = tags.GetTIFFTagInt(tiff_tag::ResolutionUnit, kTIFFPerInch);
    const double factor = params.EXIFResolutionUnit == kTIFFPerCentimetre ? kCentimetresPerInch : 1;
    const auto scaled = [&](uint16_t tag) { return tags.GetTIFFTagRational(tag) * factor; };
    const double x = scaled(tiff_tag::XResolution), y = scaled(tiff_tag::YResolution);
    Round(x) != 0 ? params.SetEXIFXResolution(x) : params.SetDpiX(DefaultDpiX);
    Round(y) != 0 ? params.SetEXIFYResolution(y) : params.SetDpiY(DefaultDpiY);
    params.TIFFXPos = Trunc(scaled(tiff_tag::XPosition));
    params.TIFFYPos = Trunc(scaled(tiff_tag::YPosition));
}

}  // namespace

TTIFFVars::TTIFFVars(const TTIFFDirectory& tags) : File(tags.File()) {
    ImageWidth = tags.GetTIFFTagInt(tiff_tag::ImageWidth);
    ImageLength = tags.GetTIFFTagInt(tiff_tag::ImageLength);
    SamplesPerPixel = tags.GetTIFFTagInt(tiff_tag::SamplesPerPixel, 1);
    BitsPerSample = ReadTIFFBitsPerSample(tags);
    const uint32_t sample_format = tags.GetTIFFTagIntAt(tiff_tag::SampleFormat, 0);
    UnsignedSamples = sample_format != 2 && sample_format != 3;
    Photometric = TIFFColors(tags.GetTIFFTagInt(tiff_tag::Photometric, int(TIFFColors::RGB)));
    Compression = TIFFCoding(tags.GetTIFFTagInt(tiff_tag::Compression, int(TIFFCoding::None)));
    if (Has(1, 1) && Photometric == TIFFColors::RGB && (Compression == TIFFCoding::None || IsFax(Compression)))
        Photometric = TIFFColors::WhiteIsZero;

    PlanarConfig = tags.GetTIFFTagInt(tiff_tag::PlanarConfig, 1);
    Predictor = tags.GetTIFFTagInt(tiff_tag::Predictor, 1);
    FillOrder = tags.GetTIFFTagInt(tiff_tag::FillOrder, 1);
    T4Options = tags.GetTIFFTagInt(tiff_tag::T4Options);
    ExtraSamples = tags.GetTIFFTagIntAt(tiff_tag::ExtraSamples, 0);

    RowsPerStrip = tags.GetTIFFTagInt(tiff_tag::RowsPerStrip);
    if (RowsPerStrip < 1 || RowsPerStrip > ImageLength) RowsPerStrip = std::max(ImageLength, 1);
    TileWidth = tags.GetTIFFTagInt(tiff_tag::TileWidth, -1);
    TileLength = tags.GetTIFFTagInt(tiff_tag::TileLength, -1);
    // Early tiled files list their tiles in the tags for strips.
    const bool tile_tags = IsTiled() && tags.FindTIFFTag(tiff_tag::TileOffsets);
    BlockOffsets = tags.ReadTIFFTagInts(tile_tags ? tiff_tag::TileOffsets : tiff_tag::StripOffsets);
    BlockByteCounts = tags.ReadTIFFTagInts(tile_tags ? tiff_tag::TileByteCounts : tiff_tag::StripByteCounts);

    ColorMap = ReadTIFFColorMap(tags, BitsPerSample);
    for (const int axis : {0, 1}) {
        const int factor = tags.GetTIFFTagIntAt(tiff_tag::YCbCrSubsampling, axis);
        YCbCrSubsampling[axis] = factor != 0 ? factor : 2;
    }
    GrayBits = tags.GetTIFFTagString(tiff_tag::Software).starts_with("Look@Molli v1.1") ? 12 : 16;
    JPEGTables = tags.ReadTIFFTagBytes(tiff_tag::JPEGTables);
    JPEGProc = tags.GetTIFFTagInt(tiff_tag::JPEGProc);
    JPEGInterchangeFormat = tags.GetTIFFTagInt(tiff_tag::JPEGInterchangeFormat);
    JPEGInterchangeFormatLength = tags.GetTIFFTagInt(tiff_tag::JPEGInterchangeFormatLength);
}

bool TTIFFVars::HasAlpha() const {
    return Has(2, 8) || (Has(2, 16) && IsGray()) ||
           (SamplesPerPixel == 4 && (ExtraSamples == kTIFFStraightAlpha || Photometric == TIFFColors::RGB));
}

bool TTIFFVars::IsOldJPEG() const {
    return (Compression == TIFFCoding::OldJPEG || (JPEGInterchangeFormat != 0 && Compression != TIFFCoding::LZW)) &&
           JPEGProc < 2;
}

TRasterPixelFormat TTIFFVars::PixelFormat(bool native) const {
    if (Has(1, 1) && Photometric != TIFFColors::Palette) return ra1g;
    if (!native) return ra24RGB;
    if (Has(1, 8) && Photometric == TIFFColors::Palette) return ra8p;
    if (Has(1, 8) && IsGray()) return ra8g;
    if (Has(1, 16) && IsGray()) return ra16g;
    if (Photometric == TIFFColors::CMYK && ((BitsPerSample == 8 && SamplesPerPixel >= 4) || Has(4, 16))) return raCMYK;
    return Has(3, 16) && Photometric == TIFFColors::RGB ? raRGB48 : ra24RGB;
}

void ReadTIFFParams(const TTIFFDirectory& tags, const TTIFFVars& page, TIOParamsVals& params) {
    params.Width = page.ImageWidth;
    params.Height = page.ImageLength;
    params.BitsPerSample = page.BitsPerSample;
    params.SamplesPerPixel = page.SamplesPerPixel;
    params.ColorMap = page.ColorMap;
    params.SetTIFFOrientation(tags.GetTIFFTagInt(tiff_tag::Orientation, 1));

    params.TIFFByteOrder = page.File.Order == std::endian::little;
    params.TIFFCompression = CompressionSetting(page);
    if (page.Photometric <= TIFFColors::YCbCr) params.TIFFPhotometric = TTIFFPhotometric(page.Photometric);
    if (page.Photometric == TIFFColors::CIELab) params.TIFFPhotometric = tpCIELab;
    params.TIFFPlanarConfig = page.PlanarConfig;
    params.TIFFFillOrder = page.FillOrder;
    params.TIFFDocumentName = tags.GetTIFFTagString(tiff_tag::DocumentName);
    params.TIFFImageDescription = tags.GetTIFFTagString(tiff_tag::ImageDescription);
    params.TIFFPageName = tags.GetTIFFTagString(tiff_tag::PageName);
    params.TIFFPageNumber = tags.GetTIFFTagIntAt(tiff_tag::PageNumber, 0);
    params.TIFFPageCount = tags.GetTIFFTagIntAt(tiff_tag::PageNumber, 1);

    ReadMetadata(tags, params);
    ReadTIFFExifTags(tags, params);
    ReadResolution(tags, params);
}

}  // namespace reelpost::image
