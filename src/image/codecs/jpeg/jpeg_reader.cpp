#include <algorithm>

#include "image/codecs/common/read_target.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/jpeg/jpeg_metadata.h"
#include "image/codecs/jpeg/jpeg_settings.h"
#include "image/codecs/jpeg/jpeg_streams.h"
#include "image/core/metadata/exif.h"
#include "image/core/pixels/bits.h"
// After the library's own header, which the streams include.
#include <jerror.h>

namespace reelpost::image {
namespace {

constexpr unsigned kLongestSegment = 0xFFFF;
/// The library keeps each application or comment segment at the end of a list that it walks from its start, so that
/// tens of thousands of empty ones in a small file take minutes. Real files have a few dozen; colour profiles and
/// metadata split into chunks take a few hundred at most. Of a file of more, the first are kept and the rest passed
/// over.
constexpr int kMostKeptSegments = 4096;
/// Every block of the most finely sampled component takes a bit at least, in its first scan.
constexpr int64_t kMostPixelsPerByte = 8 * 64;

int ScaleDenominator(const TIOParamsVals& params) {
    if (params.JPEGScale >= jsFull) return params.JPEGScale <= jsEighth ? 1 << (params.JPEGScale - jsFull) : 1;
    if (params.Width <= 0 || params.Height <= 0) return 1;
    for (int scale : {8, 4, 2}) {
        if (params.JPEGFullWidth / scale >= params.Width && params.JPEGFullHeight / scale >= params.Height)
            return scale;
    }
    return 1;
}

class JpegReader {
public:
    JpegReader(TIOParamsVals& params, TProgressRecord& progress, const JpegReadOptions& options)
        : params_(params),
          progress_(progress),
          options_(options),
          color_managed_(ColorManagementEnabled && params.ImageICCProfile),
          errors_(*progress.Aborting) {
        info_.err = &errors_;
        errors_.Run([&] { jpeg_create_decompress(&info_); });
        errors_.LimitScans(info_);
        if (options.PartOfPicture) errors_.FreeScanBlocks = 0;
        // A progressive file is held whole, in coefficients of two bytes.
        info_.mem->max_memory_to_use = 2 * kMaxImageBytes;
    }
    JpegReader(const JpegReader&) = delete;
    ~JpegReader() { jpeg_destroy_decompress(&info_); }

    int Read(TStream& stream, TRasterBitmap& bitmap) {
        if (options_.TableStream && options_.TableStream != &stream && !progress_.Aborted()) {
            source_.Attach(info_, *options_.TableStream);
            errors_.Run([&] { jpeg_read_header(&info_, /*require_image=*/FALSE); });
        }
        try {
            if (!progress_.Aborted()) ReadImage(stream, bitmap);
        } catch (const Exception&) {
            RefuseForFailure();
        }
        CollectMarkers();
        if (!progress_.Aborted() && !options_.ParamsOnly) ReadToEnd();
        if (errors_.num_warnings != 0) {
            params_.JPEGWarningTotal = errors_.num_warnings;
            params_.JPEGWarningCode = errors_.msg_code;
        }
        return rows_read_;
    }

private:
    void ReadImage(TStream& stream, TRasterBitmap& bitmap) {
        const int64_t start = stream.Position();
        const bool library_keeps =
            JpegKeptSegmentCount(stream, kMostKeptSegments, options_.ParamsOnly) <= kMostKeptSegments;
        if (!library_keeps) own_segments_ = JpegKeptSegments(stream, kMostKeptSegments, options_.ParamsOnly);
        // Told to keep none, the library still reads the JFIF and Adobe headers.
        const unsigned longest_kept = library_keeps ? kLongestSegment : 0;
        source_.Attach(info_, stream);
        errors_.Run([&] {
            jpeg_save_markers(&info_, JPEG_COM, longest_kept);
            for (int n = 0; n < 16; ++n) jpeg_save_markers(&info_, JPEG_APP0 + n, longest_kept);
            jpeg_read_header(&info_, /*require_image=*/TRUE);
        });
        ReportHeader();
        if (options_.ParamsOnly) return ReportSize(info_.image_width, info_.image_height);
        if (info_.jpeg_color_space == JCS_UNKNOWN && !IsRaw()) return progress_.Abort();
        // A progressive image is held whole while it is read, and any image is filled up where its data ends early,
        // so a few bytes would otherwise cost the memory and time of billions of pixels.
        if (!AdmitReadSize(params_, info_.image_width, info_.image_height,
                           ImageBytes(stream, start) * kMostPixelsPerByte))
            return progress_.Abort();
        if (HasTooManyScans(stream, start)) return RefuseScans();

        const TRasterPixelFormat format = ChooseOutput();
        info_.dct_method = JpegDctMethod(params_.JPEGDCTMethod);
        info_.scale_num = 1;
        info_.scale_denom = params_.JPEGScaleUsed;
        errors_.Run([&] { jpeg_start_decompress(&info_); });
        ReportSize(info_.output_width, info_.output_height);
        if (!AllocateReadTarget(bitmap, params_.Width, params_.Height, format, params_)) return progress_.Abort();
        ReadRows(bitmap);
    }

    void ReportHeader() {
        params_.BitsPerSample = 8;
        const auto* space = std::ranges::find(kJpegColorSpaces, info_.jpeg_color_space);
        if (space != std::end(kJpegColorSpaces)) {
            params_.JPEGColorSpace = TJPEGColorSpace(space - kJpegColorSpaces);
            params_.SamplesPerPixel = info_.num_components;
        }
        if (info_.density_unit <= kJfifPerCentimetre) {
            const double factor = info_.density_unit == kJfifPerCentimetre ? kCentimetresPerInch : 1;
            params_.SetDpiX(Trunc(info_.X_density * factor));
            params_.SetDpiY(Trunc(info_.Y_density * factor));
        }
        params_.ColorMap.clear();
        params_.JPEGProgressive = info_.progressive_mode;
        params_.JPEGFullWidth = info_.image_width;
        params_.JPEGFullHeight = info_.image_height;
        params_.JPEGScaleUsed = ScaleDenominator(params_);
    }

    /// Up to the end marker: what follows holds no pixels.
    static int64_t ImageBytes(TStream& stream, int64_t start) {
        const PositionRestorer restorer(stream);
        stream.SetPosition(start);
        return JpegStreamLength(stream);
    }

    /// Counted before any is decoded, or the picture's coefficients allocated, since the library holds them all and
    /// decodes every scan before the first row. The library's own count refuses them as well, where it meets more
    /// than were counted.
    bool HasTooManyScans(TStream& stream, int64_t start) {
        if (!info_.progressive_mode && info_.comps_in_scan == info_.num_components) return false;
        const PositionRestorer restorer(stream);
        stream.SetPosition(start);
        return errors_.DeclaredScanWorkExceeded(stream, info_, options_.MaxRows);
    }

    /// The library names a frame of a process that it does not decode by its marker, and samples of a precision
    /// other than 8 bits by their bits.
    void RefuseForFailure() {
        if (errors_.MetTooManyScans) return RefuseScans();
        const int parameter = errors_.msg_parm.i[0];
        if (errors_.msg_code == JERR_BAD_PRECISION) {
            RefuseUnsupported(params_, std::to_string(parameter) + "-bit JPEG");
        } else if (errors_.msg_code == JERR_SOF_UNSUPPORTED) {
            RefuseUnsupported(params_, (parameter & 0x04) != 0   ? "hierarchical JPEG"
                                       : (parameter & 0x03) == 3 ? "lossless JPEG"
                                                                 : "JPEG of frame type " + std::to_string(parameter));
        } else {
            return Refuse(rrDamaged);
        }
        progress_.Abort();
    }

    void Refuse(TReadRefusal reason) {
        params_.ReadRefusal = reason;
        progress_.Abort();
    }

    void ReportSize(int width, int height) {
        params_.Width = width;
        params_.Height = height;
    }

    /// Too many scans are told with the size of the picture that they would pass over.
    void RefuseScans() {
        ReportSize(info_.image_width, info_.image_height);
        Refuse(rrTooManyScans);
    }

    bool IsRaw() const { return options_.RawYCbCr && info_.num_components == 3; }

    /// Sets what the library delivers and how that is converted, and answers the bitmap's format.
    TRasterPixelFormat ChooseOutput() {
        if (IsRaw()) {
            info_.out_color_space = info_.jpeg_color_space;
        } else if (info_.num_components == 4) {
            info_.out_color_space = JCS_CMYK;
            if (options_.NativeFormat) return raCMYK;
            convert_from_ = cmCMYK;
        } else if (info_.num_components == 1 && options_.NativeFormat) {
            info_.out_color_space = JCS_GRAYSCALE;
            return ra8g;
        } else {
            info_.out_color_space = JCS_EXT_BGR;
            if (color_managed_ && info_.num_components == 3) convert_from_ = cmBGR;
        }
        return ra24RGB;
    }

    void ReadRows(TRasterBitmap& bitmap) {
        const int wanted = options_.MaxRows < 0 ? bitmap.Height() : options_.MaxRows;
        const size_t row_bytes = size_t{info_.output_width} * info_.output_components;
        Bytes unconverted(convert_from_ ? row_bytes : 0);
        RowProgress rows(progress_, bitmap.Height());
        while (rows_read_ < std::min(wanted, bitmap.Height()) && !progress_.Aborted()) {
            uint8_t* target = bitmap.RowToOverwrite(rows_read_);
            JSAMPROW row = convert_from_ ? unconverted.data() : target;
            errors_.Run([&] { jpeg_read_scanlines(&info_, &row, 1); });
            if (options_.InkCMYK && info_.out_color_space == JCS_CMYK) InvertBytes(row, row_bytes);
            if (convert_from_) ConvertColorRow(row, *convert_from_, target, cmBGR, bitmap.Width(), &params_);
            ++rows_read_;
            rows.Step();
        }
        if (rows_read_ < wanted) progress_.Abort();
    }

    void CollectMarkers() {
        const bool drop_profile = options_.DropAppliedICC && color_managed_ && params_.ImageICCProfile->HasTransform();
        if (drop_profile) params_.ImageICCProfile->FreeTransform();

        params_.JPEGMarkers.Clear();
        bool met_app0 = false;
        const auto keep = [&](uint8_t code, ByteSpan body) {
            // The first APP0 is the JFIF header, which a writer makes anew.
            if (code == kMarkerAPP0 && !std::exchange(met_app0, true)) return;
            if (code == kMarkerAPP2 && drop_profile) return;
            params_.JPEGMarkers.AddMarker(code, body);
        };
        for (const auto* marker = info_.marker_list; marker; marker = marker->next)
            keep(marker->marker, {marker->data, marker->data_length});
        for (const auto& [code, body] : own_segments_) keep(code, body);
    }

    void ReadToEnd() {
        errors_.AbortOnError = false;
        try {
            if (info_.output_scanline == info_.output_height) errors_.Run([&] { jpeg_finish_decompress(&info_); });
        } catch (const ERasterJpegException&) {
            // Damage after the last row takes nothing from the image.
        }
        source_.ReturnUnread();
    }

    TIOParamsVals& params_;
    TProgressRecord& progress_;
    const JpegReadOptions& options_;
    const bool color_managed_;
    JpegErrors errors_;
    JpegStreamSource source_;
    jpeg_decompress_struct info_{};
    /// The segments kept where the library keeps none.
    std::vector<std::pair<uint8_t, Bytes>> own_segments_;
    /// Nothing when the library's rows go straight into the bitmap.
    std::optional<TColorModel> convert_from_;
    int rows_read_ = 0;
};

int ReadJpegImage(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                  const JpegReadOptions& options) {
    params.JPEGWarningTotal = params.JPEGWarningCode = 0;
    const int64_t start = FindJpegSOI(stream);
    if (start < 0) {
        progress.Abort();
        return 0;
    }
    stream.SetPosition(start);
    if (options.ReadICC) ReadJpegICCProfile(stream, params);
    const int rows = JpegReader(params, progress, options).Read(stream, bitmap);
    if (!options.ReadMetadata) return rows;

    ReadJpegMetadata(params);
    if (rows > 0 && params.EnableAdjustOrientation && params.JPEGMarkers.IndexOf(kMarkerAPP1, IsExifBlock) >= 0)
        ApplyExifOrientation(bitmap, params.EXIFOrientation);
    return rows;
}

/// Restores the streams' positions. Without a thumbnail it also restores the size that the caller wants.
bool ReadThumbnail(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   JpegReadOptions options) {
    const PositionRestorer restorer(stream);
    const PositionRestorer table_restorer(options.TableStream ? *options.TableStream : stream);
    const std::pair wanted{params.Width, params.Height};
    params.EXIFThumbnail.reset();
    options.ParamsOnly = options.ReadMetadata = true;
    options.ReadICC = false;
    ReadJpegImage(stream, bitmap, params, progress, options);
    if (!params.EXIFThumbnail || params.EXIFThumbnail->HasNoImage()) {
        std::tie(params.Width, params.Height) = wanted;
        return false;
    }
    bitmap.Assign(*params.EXIFThumbnail);
    return true;
}

}  // namespace

int ReadJpegStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const JpegReadOptions& options) {
    if (params.GetThumbnail && !options.ParamsOnly && ReadThumbnail(stream, bitmap, params, progress, options))
        return 0;
    return ReadJpegImage(stream, bitmap, params, progress, options);
}

}  // namespace reelpost::image
