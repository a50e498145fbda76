#pragma once

#include <array>

#include "image/core/metadata/tags_handler.h"

namespace reelpost::image {

/// One field for each EXIF tag that the library knows. A field that starts at -1 is absent while it holds that.
struct TEXIFParams {
    /// EXIF data was read, or is to be written.
    bool EXIFHasEXIFData = false;

    // The main directory.
    std::string EXIFImageDescription, EXIFMake, EXIFModel, EXIFSoftware, EXIFArtist, EXIFDateTime, EXIFCopyright;
    int EXIFOrientation = 0;
    double EXIFXResolution = 0, EXIFYResolution = 0;
    /// 2 inch, 3 centimetre.
    int EXIFResolutionUnit = 0;
    std::array<double, 2> EXIFWhitePoint{};
    std::array<double, 6> EXIFPrimaryChromaticities{};
    std::array<double, 3> EXIFYCbCrCoefficients{};
    int EXIFYCbCrPositioning = 0;
    std::array<double, 6> EXIFReferenceBlackWhite{};
    std::u16string EXIFXPTitle, EXIFXPComment, EXIFXPAuthor, EXIFXPKeywords, EXIFXPSubject;

    // The exposure.
    double EXIFExposureTime = 0, EXIFFNumber = 0, EXIFExposureIndex = 0;
    double EXIFShutterSpeedValue = 0, EXIFApertureValue = 0, EXIFMaxApertureValue = 0;
    double EXIFBrightnessValue = 0, EXIFExposureBiasValue = 0;
    double EXIFSubjectDistance = 0, EXIFFocalLength = 0;
    std::array<int, 2> EXIFISOSpeedRatings{};
    int EXIFExposureProgram = 0, EXIFMeteringMode = 0, EXIFLightSource = 0, EXIFFlash = 0;
    int EXIFExposureMode = -1, EXIFWhiteBalance = -1, EXIFFocalLengthIn35mmFilm = -1, EXIFSceneCaptureType = -1;
    int EXIFGainControl = -1, EXIFContrast = -1, EXIFSaturation = -1, EXIFSharpness = -1;
    int EXIFSubjectDistanceRange = -1;
    double EXIFDigitalZoomRatio = -1;

    // The sensor.
    double EXIFFocalPlaneXResolution = 0, EXIFFocalPlaneYResolution = 0;
    int EXIFFocalPlaneResolutionUnit = 0, EXIFSensingMethod = 0, EXIFFileSource = 0, EXIFSceneType = 0;

    // The picture.
    std::string EXIFExifVersion, EXIFFlashPixVersion, EXIFRelatedSoundFile, EXIFImageUniqueID;
    std::string EXIFDateTimeOriginal, EXIFDateTimeDigitized;
    std::string EXIFSubsecTime, EXIFSubsecTimeOriginal, EXIFSubsecTimeDigitized;
    double EXIFCompressedBitsPerPixel = 0;
    int EXIFColorSpace = 0, EXIFExifImageWidth = 0, EXIFExifImageHeight = 0;
    /// The code is the eight bytes that name the comment's character set.
    std::string EXIFUserComment, EXIFUserCommentCode;
    TRasterTagsHandler EXIFMakerNote;

    // The GPS directory. It is written when it has a version, such as "2.2.0.0".
    std::string EXIFGPSVersionID;
    std::string EXIFGPSLatitudeRef, EXIFGPSLongitudeRef, EXIFGPSAltitudeRef;
    double EXIFGPSLatitudeDegrees = 0, EXIFGPSLatitudeMinutes = 0, EXIFGPSLatitudeSeconds = 0;
    double EXIFGPSLongitudeDegrees = 0, EXIFGPSLongitudeMinutes = 0, EXIFGPSLongitudeSeconds = 0;
    double EXIFGPSAltitude = 0;
    double EXIFGPSTimeStampHour = 0, EXIFGPSTimeStampMinute = 0, EXIFGPSTimeStampSecond = 0;
    std::string EXIFGPSSatellites, EXIFGPSStatus, EXIFGPSMeasureMode, EXIFGPSMapDatum, EXIFGPSDateStamp;
    std::string EXIFGPSSpeedRef, EXIFGPSTrackRef, EXIFGPSImgDirectionRef;
    double EXIFGPSDOP = 0, EXIFGPSSpeed = 0, EXIFGPSTrack = 0, EXIFGPSImgDirection = 0;
    std::string EXIFGPSDestLatitudeRef, EXIFGPSDestLongitudeRef, EXIFGPSDestBearingRef, EXIFGPSDestDistanceRef;
    double EXIFGPSDestLatitudeDegrees = 0, EXIFGPSDestLatitudeMinutes = 0, EXIFGPSDestLatitudeSeconds = 0;
    double EXIFGPSDestLongitudeDegrees = 0, EXIFGPSDestLongitudeMinutes = 0, EXIFGPSDestLongitudeSeconds = 0;
    double EXIFGPSDestBearing = 0, EXIFGPSDestDistance = 0;
};

}  // namespace reelpost::image
