#pragma once

#include <functional>
#include <optional>

#include "image/codecs/params/exif_params.h"
#include "image/codecs/params/file_type.h"
#include "image/codecs/params/format_params.h"
#include "image/core/buffer/raster_bitmap.h"
#include "image/core/color/color_row.h"
#include "image/core/metadata/dicom_tags.h"
#include "image/core/metadata/imaging_annotations.h"
#include "image/core/metadata/iptc.h"

namespace reelpost::image {

/// Why a reader refused a file, where it can tell. Only `rrDamaged` says that the file is damaged.
enum TReadRefusal : uint8_t {
    rrUnknown,
    rrDamaged,
    /// Beyond the most pixels that a reader takes.
    rrTooLarge,
    rrTooManyScans,
    rrTooManyTiles,
    /// A picture within the limits, for which the memory could not be had.
    rrOutOfMemory,
    /// A kind, version or depth that the reader does not decode, named in `ReadUnsupported`.
    rrUnsupported,
    /// More pixels than the rest of the file can hold at the densest its format allows: it is cut short, or declares
    /// what it does not hold.
    rrTooLargeForFile,
    /// More parts than the picture's size is worth: the precincts and code-blocks of a JPEG 2000 code stream.
    rrTooManyCodeBlocks,
};

/// What holds for a file of any format.
struct TGeneralParams {
    int BitsPerSample = 8;
    /// 1 for grey or a palette, 3 for colour, 4 with alpha or for CMYK.
    int SamplesPerPixel = 3;
    /// Of the last file read or written; empty after a stream.
    std::u16string FileName;
    /// As read. The JPEG reader's automatic scale takes them as the size wanted.
    int Width = 0;
    int Height = 0;
    int DpiX = 0;
    int DpiY = 0;
    TIOFileType FileType = ioUnknown;
    /// The page or frame to read, and how many there were.
    int ImageIndex = 0;
    int ImageCount = 0;
    /// Readers deliver the embedded thumbnail, if there is one.
    bool GetThumbnail = false;
    /// Readers turn the image upright.
    bool EnableAdjustOrientation = false;
    /// Readers keep the file's pixel format rather than convert to `ra24RGB`.
    bool NativePixelFormat = false;
    /// The palette of the image read.
    std::vector<TRGB> ColorMap;
    /// Set by a reader that refused the file and knows why. For `rrTooLarge`, `rrTooLargeForFile` and `rrOutOfMemory`,
    /// `Width` and `Height` hold the size that the file declares.
    TReadRefusal ReadRefusal = rrUnknown;
    /// For `rrUnsupported`, what is not read, for the user: "lossless JPEG".
    std::string ReadUnsupported;
};

/// Metadata that belongs to one picture, whichever format carries it.
struct TMetadataParams {
    TRasterIPTCInfoList IPTCInfo;
    TRasterDICOMTags DICOMTags;
    std::string XMPPacket;
};

/// All the fields of `TIOParamsVals` that are plain values.
struct TIOParamsFields : TGeneralParams,
                         TMetadataParams,
                         TEXIFParams,
                         TColorProfiles,
                         TTIFFParams,
                         TGIFParams,
                         TJPEGParams,
                         TJ2000Params,
                         TPCXParams,
                         TBMPParams,
                         TIconParams,
                         TPNGParams,
                         TTGAParams,
                         TPXMParams,
                         TVideoParams,
                         TPageParams,
                         TCameraRAWParams,
                         THeaderlessRAWParams,
                         TPSDParams {};

enum TDpiAxis { daX, daY };
using TDpiEvent = std::function<void(TDpiAxis axis, int dpi)>;

/// Everything about an image file but its pixels. Readers fill it in and writers consult it; neither resets it.
/// Fields are used directly, except that those with a setter below are written through it.
class TIOParamsVals : public TIOParamsFields {
public:
    TIOParamsVals() = default;
    /// An owner passes a handler. Only then does the resolution start at the library's default, rather than at 0.
    explicit TIOParamsVals(TDpiEvent on_dpi_change);
    TIOParamsVals(const TIOParamsVals&) = delete;
    TIOParamsVals& operator=(const TIOParamsVals&) = delete;

    /// Keeps the size, and without `OnDpiChange` the resolution.
    void SetDefaults();
    /// Forgets the last picture's metadata and why it was refused, and keeps the settings for saving.
    void ResetInfo();
    /// Also drops the EXIF segment from `JPEGMarkers`.
    void ResetEXIF();

    /// Copies all but `OnDpiChange` and the JPEG reader's warnings.
    void Assign(const TIOParamsVals& source);
    void AssignSaveSettings(const TIOParamsVals& source);

    // The resolution is kept in step with EXIF's.
    void SetDpiX(int dpi);
    void SetDpiY(int dpi);
    void SetEXIFXResolution(double dpi);
    void SetEXIFYResolution(double dpi);

    // These set the general field and each format's own.
    void SetImageIndex(int index);
    void SetImageCount(int count);
    void SetEnableAdjustOrientation(bool on) { EnableAdjustOrientation = TIFFEnableAdjustOrientation = on; }
    void SetTIFFOrientation(int orientation) { TIFFOrientation = EXIFOrientation = orientation; }
    void SetEXIFOrientation(int orientation) { SetTIFFOrientation(orientation); }

    int ColorMapCount() const { return ColorMap.size(); }
    /// Creates them on first use.
    TRasterImagingAnnot& GetImagingAnnot() { return ImagingAnnot ? *ImagingAnnot : ImagingAnnot.emplace(); }

    std::optional<TRasterImagingAnnot> ImagingAnnot;
    std::optional<TRasterBitmap> EXIFThumbnail;

    /// Lets the owner pass the resolution on to its view.
    TDpiEvent OnDpiChange;

private:
    void DoDpiChange(TDpiAxis axis, int dpi) const;
};

}  // namespace reelpost::image
