#include "image/codecs/params/io_params.h"

#include <ctime>

#include "image/core/metadata/exif.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

std::chrono::local_days TTGAParams::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::local_days(std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday);
}

TIOParamsVals::TIOParamsVals(TDpiEvent on_dpi_change) : OnDpiChange(std::move(on_dpi_change)) { SetDefaults(); }

void TIOParamsVals::SetDefaults() {
    TIOParamsFields defaults;
    defaults.Width = Width;
    defaults.Height = Height;
    defaults.DpiX = OnDpiChange ? DefaultDpiX : DpiX;
    defaults.DpiY = OnDpiChange ? DefaultDpiY : DpiY;
    TIOParamsFields::operator=(std::move(defaults));
    ImagingAnnot.reset();
    EXIFThumbnail.reset();
    DoDpiChange(daX, DpiX);
    DoDpiChange(daY, DpiY);
}

void TIOParamsVals::ResetInfo() {
    ReadRefusal = rrUnknown;
    ReadUnsupported.clear();
    TMetadataParams::operator=({});
    JPEGMarkers.Clear();
    ResetEXIF();
    ImagingAnnot.reset();
    ImageICCProfile.reset();
    for (auto* lines : {&GIFComments, &PNGTextKeys, &PNGTextValues, &PXMComments}) lines->clear();
    for (auto* text :
         {&TIFFDocumentName, &TIFFImageDescription, &TIFFPageName, &TGADescriptor, &TGAAuthor, &TGAImageName})
        text->clear();
}

void TIOParamsVals::ResetEXIF() {
    TEXIFParams::operator=({});
    EXIFThumbnail.reset();
    if (const int index = JPEGMarkers.IndexOf(kMarkerAPP1, IsExifBlock); index >= 0) JPEGMarkers.DeleteMarker(index);
}

void TIOParamsVals::Assign(const TIOParamsVals& source) {
    if (&source == this) return;
    const std::pair warnings{JPEGWarningTotal, JPEGWarningCode};
    TIOParamsFields::operator=(source);
    std::tie(JPEGWarningTotal, JPEGWarningCode) = warnings;

    ImagingAnnot.reset();
    if (source.ImagingAnnot) GetImagingAnnot().Assign(*source.ImagingAnnot);
    EXIFThumbnail.reset();
    if (source.EXIFThumbnail) EXIFThumbnail.emplace(*source.EXIFThumbnail);
    DoDpiChange(daX, DpiX);
    DoDpiChange(daY, DpiY);
}

void TIOParamsVals::AssignSaveSettings(const TIOParamsVals& source) {
    using P = TIOParamsVals;
    const auto copy = [&](auto... fields) { ((this->*fields = source.*fields), ...); };
    copy(&P::BitsPerSample, &P::SamplesPerPixel);
    copy(&P::TIFFCompression, &P::TIFFPhotometric, &P::TIFFPlanarConfig, &P::TIFFLZWDecompressor, &P::TIFFLZWCompressor,
         &P::TIFFEnableAdjustOrientation, &P::TIFFJPEGQuality, &P::TIFFJPEGColorSpace, &P::TIFFZIPCompression,
         &P::TIFFFillOrder);
    SetTIFFOrientation(source.TIFFOrientation);
    copy(&P::GIFInterlaced, &P::GIFLZWDecompressor, &P::GIFLZWCompressor);
    copy(&P::JPEGColorSpace, &P::JPEGQuality, &P::JPEGDCTMethod, &P::JPEGOptimalHuffman, &P::JPEGSmooth,
         &P::JPEGProgressive);
    copy(&P::J2000ColorSpace, &P::J2000Rate, &P::J2000Progression);
    copy(&P::PCXVersion, &P::PCXCompression);
    copy(&P::BMPVersion, &P::BMPCompression, &P::BMPUseAlpha);
    copy(&P::PNGInterlaced, &P::PNGFilter, &P::PNGCompression);
    copy(&P::TGACompressed, &P::TGAGrayLevel);
}

void TIOParamsVals::SetDpiX(int dpi) {
    EXIFXResolution = DpiX = dpi;
    DoDpiChange(daX, dpi);
}

void TIOParamsVals::SetDpiY(int dpi) {
    EXIFYResolution = DpiY = dpi;
    DoDpiChange(daY, dpi);
}

void TIOParamsVals::SetEXIFXResolution(double dpi) {
    SetDpiX(Round(dpi));
    EXIFXResolution = dpi;
}

void TIOParamsVals::SetEXIFYResolution(double dpi) {
    SetDpiY(Round(dpi));
    EXIFYResolution = dpi;
}

void TIOParamsVals::SetImageIndex(int index) {
    ImageIndex = TIFFImageIndex = DCXImageIndex = GIFImageIndex = ICOImageIndex = CURImageIndex = index;
}

void TIOParamsVals::SetImageCount(int count) {
    ImageCount = TIFFImageCount = GIFImageCount = AVIFrameCount = MediaFrameCount = count;
}

void TIOParamsVals::DoDpiChange(TDpiAxis axis, int dpi) const {
    if (OnDpiChange) OnDpiChange(axis, dpi);
}

}  // namespace reelpost::image
