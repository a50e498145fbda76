#include "image/codecs/tiff/exif_block.h"

#include "image/codecs/tiff/tiff.h"
#include "image/core/metadata/exif.h"

namespace reelpost::image {
namespace {

constexpr size_t kLongestSegmentBody = 65533;

/// Only the quarter turns do not undo themselves.
int InverseOrientation(int orientation) { return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation; }

bool AppendThumbnail(TStream& tiff, const TIOParamsVals& params) {
    TRasterBitmap stored(*params.EXIFThumbnail);
    ApplyExifOrientation(stored, InverseOrientation(params.TIFFOrientation));
    TIOParamsVals settings;
    settings.SetImageIndex(1);
    TProgressRecord progress;
    tiff.SetPosition(0);
    WriteTIFFStream(tiff, &stored, settings, progress, TIFFWriteMode::InsertExifThumbnail);
    return !progress.Aborted();
}

/// Restores the stream's position.
bool ReadPage(TStream& tiff, TRasterBitmap& bitmap, TIOParamsVals& params, const TIFFReadOptions& options) {
    const PositionRestorer restorer(tiff);
    TProgressRecord progress;
    std::optional<TRasterMask> no_mask;
    ReadTIFFStream(tiff, bitmap, params, progress, no_mask, options);
    return !progress.Aborted();
}

void ReadFields(TStream& tiff, TIOParamsVals& params) {
    TIOParamsVals read;
    ReadPage(tiff, params.EXIFThumbnail.emplace(), read, {.ParamsOnly = true});
    CopyExifFields(read, params);
    params.EXIFHasEXIFData = true;
}

bool ReadThumbnail(TStream& tiff, int index, TRasterBitmap& thumbnail) {
    TIOParamsVals params;
    params.SetImageIndex(index);
    return ReadPage(tiff, thumbnail, params, {.IgnoreAlpha = true, .IsThumbnail = true});
}

}  // namespace

Bytes BuildExifBlock(TIOParamsVals& params) {
    TMemoryStream tiff;
    TProgressRecord progress;
    WriteTIFFStream(tiff, nullptr, params, progress);
    if (params.EXIFThumbnail && !params.EXIFThumbnail->HasNoImage()) {
        TMemoryStream longer = tiff;
        if (AppendThumbnail(longer, params) && kExifHeader.size() + longer.Size() <= kLongestSegmentBody) tiff = longer;
    }
    Bytes block = tiff.Take();
    block.insert(block.begin(), kExifHeader.begin(), kExifHeader.end());
    return block;
}

bool ParseExifBlock(ByteSpan body, TIOParamsVals& params) {
    if (!IsExifBlock(body)) return false;
    ViewStream tiff(body.subspan(kExifHeader.size()));
    ReadFields(tiff, params);
    ReadThumbnail(tiff, 1, *params.EXIFThumbnail);
    ApplyExifOrientation(*params.EXIFThumbnail, params.TIFFOrientation);
    return true;
}

void ReadExifFromTiffStream(TStream& stream, TIOParamsVals& params) {
    ReadFields(stream, params);
    TRasterBitmap& thumbnail = *params.EXIFThumbnail;
    if (ReadThumbnail(stream, 0, thumbnail) && !thumbnail.IsAllZero()) return;
    ReadThumbnail(stream, 1, thumbnail);
    if (thumbnail.IsAllZero()) thumbnail.ReleaseStorage();
}

void CopyExifFields(const TIOParamsVals& source, TIOParamsVals& target) {
    const bool has_data = target.EXIFHasEXIFData;
    static_cast<TEXIFParams&>(target) = source;
    target.EXIFHasEXIFData = has_data;
    target.EXIFImageDescription = source.TIFFImageDescription;
    target.SetEXIFOrientation(source.EXIFOrientation);
    target.SetEXIFXResolution(source.EXIFXResolution);
    target.SetEXIFYResolution(source.EXIFYResolution);
}

}  // namespace reelpost::image
