#include "image/codecs/jpeg/jpeg_metadata.h"

#include "image/codecs/tiff/exif_block.h"
#include "image/core/metadata/exif.h"
#include "image/core/metadata/xmp.h"
#include "platform/base/rounding.h"

namespace reelpost::image {
namespace {

void ReadExif(TIOParamsVals& params) {
    const int index = params.JPEGMarkers.IndexOf(kMarkerAPP1, IsExifBlock);
    const int dpi_x = params.DpiX, dpi_y = params.DpiY;
    if (index < 0 || !ParseExifBlock(params.JPEGMarkers.MarkerData(index), params)) return;
    // A density of 1 by 1 only says that pixels are square.
    const bool has_density = dpi_x != 1 || dpi_y != 1;
    params.SetDpiX(has_density ? dpi_x : Trunc(params.EXIFXResolution));
    params.SetDpiY(has_density ? dpi_y : Trunc(params.EXIFYResolution));
}

}  // namespace

void ReadJpegMetadata(TIOParamsVals& params) {
    ReadExif(params);
    for (const auto& marker : params.JPEGMarkers) {
        if (marker.Code == kMarkerAPP13 && params.IPTCInfo.LoadFromBuffer(marker.Body)) break;
    }
    for (const auto& marker : params.JPEGMarkers) {
        if (marker.Code == kMarkerAPP1 && ReadXMPFromAPP1(marker.Body, params.XMPPacket)) break;
    }
}

}  // namespace reelpost::image
