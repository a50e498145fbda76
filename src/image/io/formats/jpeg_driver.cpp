#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/tiff/exif_block.h"
#include "image/core/metadata/exif.h"
#include "image/core/metadata/xmp.h"
#include "image/io/formats/stream_header.h"

namespace reelpost::image {
namespace {

constexpr std::string_view kHeaderTag = "JFIF";

void ReadImage(ImageJob& job) {
    ReadJpegStream(job.stream, job.bitmap, job.params, job.progress, {.NativeFormat = job.params.NativePixelFormat});
}

void LoadImage(ImageJob& job) {
    if (job.is_file || !ReadBehindHeader(job, kHeaderTag, ReadImage)) ReadImage(job);
}

void ReadParams(ImageJob& job) {
    ReadJpegStream(job.stream, job.bitmap, job.params, job.progress, {.ParamsOnly = true});
}

/// Where the 16 bytes of the resolution resource lie in the body of an APP13 segment.
std::optional<size_t> FindResolutionResource(ByteSpan body) {
    constexpr std::string_view kResource = "8BIM\x03\xED";
    constexpr size_t kDataSize = 16;
    const size_t found = AsText(body).find(kResource);
    if (found == std::string_view::npos) return std::nullopt;
    const size_t name = found + kResource.size();
    if (name >= body.size()) return std::nullopt;
    // The name and its length byte are padded to an even size.
    const size_t size_field = name + ((body[name] + 2) & ~1);
    const size_t data = size_field + 4;
    if (data + kDataSize > body.size() || Load<uint32_t>(&body[size_field], std::endian::big) < kDataSize)
        return std::nullopt;
    return data;
}

/// Image editors believe this resource rather than the JFIF segment.
void UpdateResolutionResource(TIOParamsVals& params) {
    const int index = params.JPEGMarkers.IndexOf(kMarkerAPP13);
    if (index < 0) return;
    const ByteSpan old_body = params.JPEGMarkers.MarkerData(index);
    const auto offset = FindResolutionResource(old_body);
    if (!offset) return;

    constexpr uint16_t kInches = 1;
    Bytes body(old_body.begin(), old_body.end());
    uint8_t* axis = &body[*offset];
    for (const int dpi : {params.DpiX, params.DpiY}) {
        Store<uint32_t>(axis, static_cast<uint32_t>(dpi) << 16, std::endian::big);
        Store<uint16_t>(axis + 4, kInches, std::endian::big);
        Store<uint16_t>(axis + 6, kInches, std::endian::big);
        axis += 8;
    }
    params.JPEGMarkers.SetMarker(index, kMarkerAPP13, body);
}

void UpdateIPTC(TIOParamsVals& params) {
    TRasterMarkerList& markers = params.JPEGMarkers;
    if (!params.IPTCInfo.Changed() && (params.IPTCInfo.Count() == 0 || markers.Count() > 0)) return;
    const Bytes body = params.IPTCInfo.SaveToBuffer(/*photoshop_header=*/true);
    const int index = markers.IndexOf(kMarkerAPP13);
    if (index >= 0)
        body.empty() ? markers.DeleteMarker(index) : markers.SetMarker(index, kMarkerAPP13, body);
    else if (!body.empty())
        markers.AddMarker(kMarkerAPP13, body);
}

void ReplaceAPP1(TRasterMarkerList& markers, bool (*is_of_kind)(ByteSpan), ByteSpan body) {
    const int index = markers.IndexOf(kMarkerAPP1, is_of_kind);
    markers.AddMarker(kMarkerAPP1, body);
    if (index >= 0) markers.DeleteMarker(index);
}

void WriteImage(ImageJob& job) { WriteJpegStream(job.stream, job.bitmap, job.params, job.progress); }

void SaveImage(ImageJob& job) {
    TIOParamsVals& params = job.params;
    UpdateResolutionResource(params);
    UpdateIPTC(params);
    if (params.EXIFHasEXIFData) ReplaceAPP1(params.JPEGMarkers, IsExifBlock, BuildExifBlock(params));
    if (!params.XMPPacket.empty()) ReplaceAPP1(params.JPEGMarkers, IsXMPBlock, BuildXMPAPP1(params.XMPPacket));
    WriteBehindHeader(job, kHeaderTag, WriteImage);
}

}  // namespace

constexpr FormatDriver kJpegDriver{ioJPEG, "JPG;JPEG;JPE;JIF", LoadImage, ReadParams, SaveImage};

}  // namespace reelpost::image
