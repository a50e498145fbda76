#include "image/codecs/tiff/exif_tags.h"

#include <sstream>

#include "image/codecs/tiff/maker_note.h"
#include "platform/base/number_text.h"
#include "platform/base/rounding.h"

namespace reelpost::image {
namespace {

constexpr int kAbsent = -1;
constexpr size_t kCommentCodeSize = 8;

// Which tag goes with which field, and how it is stored. `tags` is a `TagReader` or a `TagWriter`.

void VisitMainTags(auto&& tags, auto& p) {
    tags.Text(305, p.EXIFSoftware);
    tags.WideText(40091, p.EXIFXPTitle);
    tags.WideText(40092, p.EXIFXPComment);
    tags.WideText(40093, p.EXIFXPAuthor);
    tags.WideText(40094, p.EXIFXPKeywords);
    tags.WideText(40095, p.EXIFXPSubject);
    tags.Text(315, p.EXIFArtist);
    tags.Text(271, p.EXIFMake);
    tags.Text(272, p.EXIFModel);
    tags.Text(306, p.EXIFDateTime);
    tags.Rationals(318, p.EXIFWhitePoint);
    tags.Short(531, p.EXIFYCbCrPositioning);
    tags.Rationals(319, p.EXIFPrimaryChromaticities);
    tags.Rationals(529, p.EXIFYCbCrCoefficients);
    tags.Rationals(532, p.EXIFReferenceBlackWhite);
    tags.Text(33432, p.EXIFCopyright);
}

void VisitExifTags(auto&& tags, auto& p) {
    tags.Rational(33434, p.EXIFExposureTime);
    tags.Rational(33437, p.EXIFFNumber);
    tags.Short(34850, p.EXIFExposureProgram);
    tags.Version(36864, p.EXIFExifVersion);
    tags.Text(36867, p.EXIFDateTimeOriginal);
    tags.Text(36868, p.EXIFDateTimeDigitized);
    tags.Rational(37122, p.EXIFCompressedBitsPerPixel);
    tags.SignedRational(37377, p.EXIFShutterSpeedValue);
    tags.Rational(37378, p.EXIFApertureValue);
    tags.SignedRational(37379, p.EXIFBrightnessValue);
    tags.SignedRational(37380, p.EXIFExposureBiasValue);
    tags.Rational(37381, p.EXIFMaxApertureValue);
    tags.Rational(37382, p.EXIFSubjectDistance);
    tags.Short(37383, p.EXIFMeteringMode);
    tags.Short(37384, p.EXIFLightSource);
    tags.Short(37385, p.EXIFFlash);
    tags.Rational(37386, p.EXIFFocalLength);
    tags.Text(37520, p.EXIFSubsecTime);
    tags.Text(37521, p.EXIFSubsecTimeOriginal);
    tags.Text(37522, p.EXIFSubsecTimeDigitized);
    tags.Version(40960, p.EXIFFlashPixVersion);
    tags.Short(40961, p.EXIFColorSpace);
    tags.Long(40962, p.EXIFExifImageWidth);
    tags.Long(40963, p.EXIFExifImageHeight);
    tags.Text(40964, p.EXIFRelatedSoundFile);
    tags.Rational(41486, p.EXIFFocalPlaneXResolution);
    tags.Rational(41487, p.EXIFFocalPlaneYResolution);
    tags.Short(41488, p.EXIFFocalPlaneResolutionUnit);
    tags.Rational(41493, p.EXIFExposureIndex);
    tags.Short(41495, p.EXIFSensingMethod);
    tags.Code(41728, p.EXIFFileSource);
    tags.Code(41729, p.EXIFSceneType);
    tags.OptionalShort(41986, p.EXIFExposureMode);
    tags.OptionalShort(41987, p.EXIFWhiteBalance);
    tags.OptionalRational(41988, p.EXIFDigitalZoomRatio);
    tags.OptionalShort(41989, p.EXIFFocalLengthIn35mmFilm);
    tags.OptionalShort(41990, p.EXIFSceneCaptureType);
    tags.OptionalShort(41991, p.EXIFGainControl);
    tags.OptionalShort(41992, p.EXIFContrast);
    tags.OptionalShort(41993, p.EXIFSaturation);
    tags.OptionalShort(41994, p.EXIFSharpness);
    tags.OptionalShort(41996, p.EXIFSubjectDistanceRange);
    tags.Text(42016, p.EXIFImageUniqueID);
    tags.ShortPair(tiff_tag::ISOSpeedRatings, p.EXIFISOSpeedRatings);
    tags.CodedText(tiff_tag::UserComment, p.EXIFUserCommentCode, p.EXIFUserComment);
}

void VisitGPSTags(auto&& tags, auto& p) {
    tags.DottedBytes(0, p.EXIFGPSVersionID);
    tags.DecimalByte(5, p.EXIFGPSAltitudeRef);
    tags.InlineText(1, p.EXIFGPSLatitudeRef);
    tags.Triple(2, {&p.EXIFGPSLatitudeDegrees, &p.EXIFGPSLatitudeMinutes, &p.EXIFGPSLatitudeSeconds});
    tags.InlineText(3, p.EXIFGPSLongitudeRef);
    tags.Triple(4, {&p.EXIFGPSLongitudeDegrees, &p.EXIFGPSLongitudeMinutes, &p.EXIFGPSLongitudeSeconds});
    tags.Rational(6, p.EXIFGPSAltitude);
    tags.Triple(7, {&p.EXIFGPSTimeStampHour, &p.EXIFGPSTimeStampMinute, &p.EXIFGPSTimeStampSecond});
    tags.Text(8, p.EXIFGPSSatellites);
    tags.InlineText(9, p.EXIFGPSStatus);
    tags.InlineText(10, p.EXIFGPSMeasureMode);
    tags.Rational(11, p.EXIFGPSDOP);
    tags.InlineText(12, p.EXIFGPSSpeedRef);
    tags.Rational(13, p.EXIFGPSSpeed);
    tags.InlineText(14, p.EXIFGPSTrackRef);
    tags.Rational(15, p.EXIFGPSTrack);
    tags.InlineText(16, p.EXIFGPSImgDirectionRef);
    tags.Rational(17, p.EXIFGPSImgDirection);
    tags.Text(18, p.EXIFGPSMapDatum);
    tags.InlineText(19, p.EXIFGPSDestLatitudeRef);
    tags.Triple(20, {&p.EXIFGPSDestLatitudeDegrees, &p.EXIFGPSDestLatitudeMinutes, &p.EXIFGPSDestLatitudeSeconds});
    tags.InlineText(21, p.EXIFGPSDestLongitudeRef);
    tags.Triple(22, {&p.EXIFGPSDestLongitudeDegrees, &p.EXIFGPSDestLongitudeMinutes, &p.EXIFGPSDestLongitudeSeconds});
    tags.InlineText(23, p.EXIFGPSDestBearingRef);
    tags.Rational(24, p.EXIFGPSDestBearing);
    tags.InlineText(25, p.EXIFGPSDestDistanceRef);
    tags.Rational(26, p.EXIFGPSDestDistance);
    tags.Text(29, p.EXIFGPSDateStamp);
}

std::string BytesToDottedText(ByteSpan bytes) {
    std::string text;
    for (const int byte : bytes) text += (text.empty() ? "" : ".") + std::to_string(byte);
    return text;
}

Bytes DottedTextToBytes(const std::string& text) {
    Bytes bytes;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '.');) bytes.push_back(TryStrToInt(part).value_or(0));
    return bytes;
}

struct TagReader {
    void Text(uint16_t tag, std::string& text) const { text = in.GetTIFFTagString(tag); }
    void InlineText(uint16_t tag, std::string& text) const {
        text = in.GetTIFFTagString(tag).substr(0, kTIFFInlineSize);
    }
    void Version(uint16_t tag, std::string& text) const { InlineText(tag, text); }
    void WideText(uint16_t tag, std::u16string& text) const { text = in.GetTIFFTagWideString(tag); }
    void CodedText(uint16_t tag, std::string& code, std::string& text) const {
        text = in.GetTIFFTagString(tag);
        code = text.substr(0, kCommentCodeSize);
        text.erase(0, kCommentCodeSize);
    }
    void DottedBytes(uint16_t tag, std::string& text) const {
        InlineText(tag, text);
        text = BytesToDottedText(AsBytes(text));
    }
    void DecimalByte(uint16_t tag, std::string& text) const { text = std::to_string(in.GetTIFFTagInt(tag)); }

    void Short(uint16_t tag, int& value) const { value = in.GetTIFFTagInt(tag); }
    void Long(uint16_t tag, int& value) const { Short(tag, value); }
    void Code(uint16_t tag, int& value) const { Short(tag, value); }
    void OptionalShort(uint16_t tag, int& value) const { value = in.GetTIFFTagInt(tag, kAbsent); }
    void ShortPair(uint16_t tag, std::array<int, 2>& values) const {
        for (const int i : {0, 1}) values[i] = in.GetTIFFTagIntAt(tag, i);
    }

    void Rational(uint16_t tag, double& value) const { value = in.GetTIFFTagRational(tag); }
    void SignedRational(uint16_t tag, double& value) const { Rational(tag, value); }
    void OptionalRational(uint16_t tag, double& value) const {
        value = in.FindTIFFTag(tag) ? in.GetTIFFTagRational(tag) : kAbsent;
    }
    void Rationals(uint16_t tag, std::span<double> values) const {
        for (size_t i = 0; i < values.size(); ++i) values[i] = in.GetTIFFTagRational(tag, i);
    }
    void Triple(uint16_t tag, std::array<double*, 3> values) const {
        for (size_t i = 0; i < values.size(); ++i) *values[i] = in.GetTIFFTagRational(tag, i);
    }

    const TTIFFDirectory& in;
};

struct TagWriter {
    void Text(uint16_t tag, const std::string& text) const { out.AddTIFFAscii(tag, text); }
    void InlineText(uint16_t tag, const std::string& text) const {
        if (!text.empty()) out.AddTIFFAsciiInline(tag, text);
    }
    // The standard stores versions, codes and comments as bytes of no type.
    void Version(uint16_t tag, const std::string& text) const {
        out.AddUnlessEmpty(tag, ttUndefined, AsBytes(text).first(std::min<size_t>(text.size(), kTIFFInlineSize)));
    }
    void WideText(uint16_t tag, const std::u16string& text) const { out.AddTIFFWideText(tag, text); }
    void CodedText(uint16_t tag, const std::string& code, const std::string& text) const {
        out.AddUnlessEmpty(tag, ttUndefined, AsBytes(code + text));
    }
    void DottedBytes(uint16_t tag, const std::string& text) const { out.Add(tag, ttByte, DottedTextToBytes(text)); }
    void DecimalByte(uint16_t tag, const std::string& text) const {
        out.Add(tag, ttByte, Bytes{uint8_t(TryStrToInt(text).value_or(0))});
    }

    void Short(uint16_t tag, int value) const { out.AddTIFFShort(tag, value); }
    void Long(uint16_t tag, int value) const { out.AddTIFFLong(tag, value); }
    void Code(uint16_t tag, int value) const { out.Add(tag, ttUndefined, Bytes{uint8_t(value)}); }
    void OptionalShort(uint16_t tag, int value) const {
        if (value != kAbsent) Short(tag, value);
    }
    void ShortPair(uint16_t tag, std::array<int, 2> values) const {
        out.AddTIFFShorts(tag, std::array{uint16_t(values[0]), uint16_t(values[1])});
    }

    void Rational(uint16_t tag, double value) const { out.AddTIFFRational(tag, FloatToRational(value)); }
    void SignedRational(uint16_t tag, double value) const {
        out.AddTIFFRationals(tag, std::array{FloatToRational(value)}, ttSignedRational);
    }
    void OptionalRational(uint16_t tag, double value) const {
        if (value != kAbsent) Rational(tag, value);
    }
    void Rationals(uint16_t tag, std::span<const double> values) const {
        std::vector<TIFFRational> rationals;
        for (const double value : values) rationals.push_back(FloatToRational(value));
        out.AddTIFFRationals(tag, rationals);
    }
    void Triple(uint16_t tag, std::array<const double*, 3> values) const {
        Rationals(tag, std::array{*values[0], *values[1], *values[2]});
    }

    TIFFEntryList& out;
};

void WriteTIFFGPSDirectory(TIFFEntryList& main, const TEXIFParams& params) {
    TIFFEntryList gps(main.Stream());
    VisitGPSTags(TagWriter{gps}, params);
    main.AddTIFFLong(tiff_tag::GPSInfo, gps.WriteDirectory());
}

}  // namespace

void ReadTIFFExifTags(const TTIFFDirectory& main, TEXIFParams& params) {
    const int exif_offset = main.GetTIFFTagInt(tiff_tag::ExifIFD), gps_offset = main.GetTIFFTagInt(tiff_tag::GPSInfo);
    if (exif_offset != 0 || gps_offset != 0) params.EXIFHasEXIFData = true;
    const TTIFFDirectory exif(main.File(), exif_offset), gps(main.File(), gps_offset);
    VisitMainTags(TagReader{main}, params);
    VisitExifTags(TagReader{exif}, params);
    VisitGPSTags(TagReader{gps}, params);
    ReadTIFFMakerNote(exif, params.EXIFMakerNote);
}

void WriteTIFFExifTags(TIFFEntryList& main, const TIOParamsVals& params) {
    main.AddTIFFAscii(tiff_tag::ImageDescription,
                      params.EXIFImageDescription.empty() ? params.TIFFImageDescription : params.EXIFImageDescription);
    if (params.EXIFXResolution != 0) main.AddTIFFRational(tiff_tag::XResolution, {Trunc(params.EXIFXResolution), 1});
    if (params.EXIFYResolution != 0) main.AddTIFFRational(tiff_tag::YResolution, {Trunc(params.EXIFYResolution), 1});
    // Other readers refuse a page whose orientation is none of the eight.
    const int orientation = params.TIFFOrientation;
    main.AddTIFFShort(tiff_tag::Orientation, orientation >= 1 && orientation <= 8 ? orientation : 1);
    main.AddTIFFShort(tiff_tag::ResolutionUnit, kTIFFPerInch);
    VisitMainTags(TagWriter{main}, params);

    TIFFEntryList exif(main.Stream());
    VisitExifTags(TagWriter{exif}, params);
    AddTIFFMakerNote(exif, params.EXIFMakerNote);
    main.AddTIFFLong(tiff_tag::ExifIFD, exif.WriteDirectory());
    if (!params.EXIFGPSVersionID.empty()) WriteTIFFGPSDirectory(main, params);
}

}  // namespace reelpost::image
