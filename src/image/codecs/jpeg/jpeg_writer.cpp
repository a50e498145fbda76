#include "image/codecs/common/row_progress.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/jpeg/jpeg_settings.h"
#include "image/codecs/jpeg/jpeg_streams.h"
#include "image/core/pixels/bits.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

void Configure(jpeg_compress_struct& info, TSize size, const TIOParamsVals& params) {
    const TJPEGColorSpace space = params.JPEGColorSpace <= jcYCCK ? params.JPEGColorSpace : jcRGB;
    const bool cmyk = space == jcCMYK || space == jcYCCK;
    info.image_width = size.Width;
    info.image_height = size.Height;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, kJpegColorSpaces[space]);

    if (space == jcCMYK) info.write_JFIF_header = TRUE;
    info.density_unit = kJfifPerInch;
    info.X_density = params.DpiX != 0 ? params.DpiX : DefaultDpiX;
    info.Y_density = params.DpiY != 0 ? params.DpiY : DefaultDpiY;

    info.dct_method = JpegDctMethod(params.JPEGDCTMethod);
    info.optimize_coding = params.JPEGOptimalHuffman;
    info.smoothing_factor = params.JPEGSmooth;
    jpeg_set_quality(&info, params.JPEGQuality, /*force_baseline=*/TRUE);
    if (params.JPEGProgressive) jpeg_simple_progression(&info);
}

void WriteMarkers(jpeg_compress_struct& info, TRasterMarkerList& markers) {
    markers.Sort();
    for (const auto& marker : markers) {
        // APP14 describes the colour space, which is the encoder's to say.
        if (marker.Code == kMarkerAPP14) continue;
        JpegErrors::Of(&info).Run(
            [&] { jpeg_write_marker(&info, marker.Code, marker.Body.data(), marker.Body.size()); });
    }
}

void WriteRows(jpeg_compress_struct& info, const TRasterBitmap& bitmap, TProgressRecord& progress, bool ink_cmyk) {
    ColorRows source(bitmap);
    Bytes cmyk(info.in_color_space == JCS_CMYK ? bitmap.Width() * sizeof(TCMYK) : 0);
    RowProgress rows(progress, bitmap.Height());
    for (int y = 0; y < bitmap.Height() && !progress.Aborted(); ++y) {
        const uint8_t* pixels = source.RowBytes(y);
        if (!cmyk.empty()) {
            ConvertColorRow(pixels, cmBGR, cmyk.data(), cmCMYK, bitmap.Width());
            if (ink_cmyk) InvertBytes(cmyk.data(), cmyk.size());
            pixels = cmyk.data();
        }
        JSAMPROW row = const_cast<uint8_t*>(pixels);
        JpegErrors::Of(&info).Run([&] { jpeg_write_scanlines(&info, &row, 1); });
        rows.Step();
    }
}

}  // namespace

void WriteJpegStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                     bool ink_cmyk) {
    if (bitmap.HasNoImage() || progress.Aborted()) return progress.Abort();

    JpegErrors errors(*progress.Aborting);
    JpegStreamDest destination(stream);
    jpeg_compress_struct info{};
    info.err = &errors;
    const ScopeExit destroy([&] { jpeg_destroy_compress(&info); });
    errors.Run([&] {
        jpeg_create_compress(&info);
        info.dest = &destination;
        Configure(info, bitmap.Size(), params);
        jpeg_start_compress(&info, /*write_all_tables=*/TRUE);
    });
    WriteMarkers(info, params.JPEGMarkers);
    WriteRows(info, bitmap, progress, ink_cmyk);
    if (!progress.Aborted()) errors.Run([&] { jpeg_finish_compress(&info); });
}

}  // namespace reelpost::image
