#include "image/codecs/jpeg/jpeg_metadata.h"

#include "image/core/metadata/xmp.h"

namespace reelpost::image {

void ReadJpegMetadata(TIOParamsVals& params) {
    for (const auto& marker : params.JPEGMarkers) {
        if (marker.Code == kMarkerAPP13 && params.IPTCInfo.LoadFromBuffer(marker.Body)) break;
    }
    for (const auto& marker : params.JPEGMarkers) {
        if (marker.Code == kMarkerAPP1 && ReadXMPFromAPP1(marker.Body, params.XMPPacket)) break;
    }
}

}  // namespace reelpost::image
