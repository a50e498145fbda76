#include "image/codecs/tiff/tiff_jpeg.h"

#include "image/codecs/common/read_target.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/tiff/tiff_row_decoder.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/channels.h"

namespace reelpost::image {
namespace {

/// A block's bytes. Without its count, a block runs to its JPEG's end rather than to the file's, which every block
/// would otherwise copy.
Bytes ReadBlock(const TTIFFVars& page, size_t block) {
    uint64_t size = TIFFBlockSize(page, block);
    if (block >= page.BlockByteCounts.size() || page.BlockByteCounts[block] == 0) {
        page.File.Stream->SetPosition(page.File.Base + page.BlockOffsets[block]);
        size = std::min<uint64_t>(size, std::max<int64_t>(0, JpegStreamLength(*page.File.Stream)));
    }
    return page.File.ReadAt(page.BlockOffsets[block], size);
}

/// Puts what a JPEG's header says into `params`; false where it cannot be read.
bool ReadJpegHeader(ByteSpan jpeg, ByteSpan tables, TIOParamsVals& params) {
    ViewStream stream(jpeg), table_stream(tables);
    TRasterBitmap unused;
    TProgressRecord progress;
    ReadJpegStream(stream, unused, params, progress,
                   {.TableStream = tables.empty() ? nullptr : &table_stream,
                    .ParamsOnly = true,
                    .ReadMetadata = false,
                    .ReadICC = false});
    return !progress.Aborted();
}

/// Keeps a few bytes of JPEG from claiming far more memory and time than the block that they belong to, with a
/// margin for the rows and columns that fill its last blocks of eight or sixteen.
bool HasAtMost(ByteSpan jpeg, ByteSpan tables, int64_t pixels) {
    TIOParamsVals params;
    return ReadJpegHeader(jpeg, tables, params) && int64_t{params.Width} * params.Height <= 4 * pixels;
}

/// Only the first strip has the scan header, and none has the tables.
Bytes AssembleOldJpegStrip(const TTIFFVars& page, size_t strip) {
    Bytes jpeg = page.File.ReadAt(page.JPEGInterchangeFormat, page.JPEGInterchangeFormatLength);
    const auto append = [&](const Bytes& bytes) { jpeg.insert(jpeg.end(), bytes.begin(), bytes.end()); };
    if (strip > 0) {
        const Bytes length = page.File.ReadAt(page.BlockOffsets[0] + uint64_t{2}, 2);
        append(page.File.ReadAt(page.BlockOffsets[0], 2 + ByteReader(length, std::endian::big).Read<uint16_t>()));
    }
    append(ReadBlock(page, strip));
    return jpeg;
}

/// Why a block's JPEG was refused is why the page is; a size refused is the block's, which the page does not give.
void PassRefusal(const TIOParamsVals& block_params, TIOParamsVals& params) {
    if (block_params.ReadRefusal == rrTooManyScans || block_params.ReadRefusal == rrUnsupported) {
        params.ReadRefusal = block_params.ReadRefusal;
        params.ReadUnsupported = block_params.ReadUnsupported;
    }
}

/// Some writers store the whole JPEG, scans and end included, as the page's interchange stream, its strips lying
/// inside it.
bool InterchangeIsWholeJpeg(const TTIFFVars& page) {
    const Bytes jpeg = page.File.ReadAt(page.JPEGInterchangeFormat, page.JPEGInterchangeFormatLength);
    ViewStream stream(jpeg);
    bool has_scan = false;
    ForEachJpegScan(stream, [&](ByteSpan) { return !(has_scan = true); });
    stream.SetPosition(0);
    const int64_t length = JpegStreamLength(stream);
    return has_scan && length >= 2 && jpeg[length - 2] == 0xFF && jpeg[length - 1] == 0xD9;
}

void ReadOldJpegWhole(const TTIFFVars& page, TRasterBitmap& bitmap, TIOParamsVals& page_params,
                      TProgressRecord& progress) {
    const uint32_t start = page.JPEGInterchangeFormat != 0 || page.BlockOffsets.empty() ? page.JPEGInterchangeFormat
                                                                                        : page.BlockOffsets[0];
    if (page.File.BytesFrom(start) == 0) return progress.Abort();
    page.File.Stream->SetPosition(page.File.Base + start);
    const Bytes jpeg = page.File.ReadAt(start, JpegStreamLength(*page.File.Stream));
    if (!HasAtMost(jpeg, {}, int64_t{page.ImageWidth} * page.ImageLength)) return progress.Abort();
    ViewStream stream(jpeg);
    TIOParamsVals params;
    ReadJpegStream(stream, bitmap, params, progress, {.ReadMetadata = false});
    if (progress.Aborted()) PassRefusal(params, page_params);
}

void ReadOldJpegStrips(const TTIFFVars& page, TRasterBitmap& bitmap, TIOParamsVals& page_params,
                       TProgressRecord& progress) {
    const size_t strips = (page.ImageLength - 1) / page.RowsPerStrip + 1;
    // Each scan of a progressive JPEG passes over the whole page, and all of them are decoded before the first row:
    // its strips cannot be decoded one by one, and the page's JPEG is decoded once. So is a page whose interchange
    // stream is its whole JPEG, which every strip would otherwise take from its first row.
    if (strips > 1 && page.JPEGInterchangeFormat != 0 && !page.BlockOffsets.empty()) {
        TIOParamsVals header;
        if (InterchangeIsWholeJpeg(page) ||
            (ReadJpegHeader(AssembleOldJpegStrip(page, 0), {}, header) && header.JPEGProgressive))
            return ReadOldJpegWhole(page, bitmap, page_params, progress);
    }
    TIFFJpegBytes taken(page);
    if (page.BlockOffsets.size() < strips || !AllocateReadTarget(bitmap, page.ImageWidth, page.ImageLength, ra24RGB))
        return progress.Abort();
    for (size_t i = 0; i < strips && !progress.Aborted(); ++i) {
        const Bytes jpeg = AssembleOldJpegStrip(page, i);
        if (!taken.Take(jpeg.size())) {
            page_params.ReadRefusal = rrTooManyTiles;
            return progress.Abort();
        }
        if (!HasAtMost(jpeg, {}, int64_t{page.ImageWidth} * page.ImageLength)) return progress.Abort();
        // The strip's failure may be forgiven, but the caller's wish to stop may not.
        TProgressRecord strip_progress;
        if (strips == 1) {
            strip_progress.OnProgress = [&](TComponent*, int percent) {
                progress.Report(percent);
                if (progress.Aborted()) strip_progress.Abort();
            };
        }
        ViewStream stream(jpeg);
        TRasterBitmap strip;
        TIOParamsVals params;
        const int top = i * page.RowsPerStrip, wanted = std::min(page.RowsPerStrip, page.ImageLength - top);
        const int rows = ReadJpegStream(stream, strip, params, strip_progress,
                                        {.ReadMetadata = false, .ReadICC = false, .MaxRows = wanted});
        if (rows <= wanted / 2 || strip.Width() < page.ImageWidth) {
            PassRefusal(params, page_params);
            return progress.Abort();
        }
        strip.CopyRegionTo(bitmap, 0, 0, 0, top, page.ImageWidth, rows);
        if (strips > 1) progress.Report(100 * i / strips);
    }
}

}  // namespace

TIFFJpegBytes::TIFFJpegBytes(const TTIFFVars& page) {
    // As the walks over a JPEG's segments and the set-up of its reading take them, these are well within the time
    // that the page's pixels may take.
    constexpr uint64_t kFreeBytes = 32 << 20, kBytesPerPixel = 4;
    left_ = page.File.Size + kFreeBytes +
            kBytesPerPixel * uint64_t(std::max(page.ImageWidth, 0)) * uint64_t(std::max(page.ImageLength, 0));
}

bool TIFFJpegBytes::Take(uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
}

void ReadTIFFJpegBlock(const TTIFFVars& page, size_t block, const TRect& area, TRasterBitmap& bitmap,
                       TIOParamsVals& params, TIFFJpegBytes& taken, TProgressRecord progress) {
    const Bytes jpeg = ReadBlock(page, block);
    if (!taken.Take(jpeg.size() + page.JPEGTables.size())) {
        params.ReadRefusal = rrTooManyTiles;
        return progress.Abort();
    }
    // A strip's JPEG holds its own rows, not the page's: each strip is decoded apart.
    const int64_t pixels =
        page.IsTiled() ? int64_t{page.TileWidth} * page.TileLength : int64_t{page.ImageWidth} * page.RowsPerStrip;
    if (!HasAtMost(jpeg, page.JPEGTables, pixels)) return progress.Abort();
    ViewStream stream(jpeg), tables(page.JPEGTables);
    const bool shared_tables = !page.JPEGTables.empty(), raw = shared_tables && page.Photometric == TIFFColors::RGB;

    // The block's size and resolution are not the page's, but its colours go through the page's profiles.
    TIOParamsVals block_params;
    block_params.JPEGDCTMethod = params.JPEGDCTMethod;
    static_cast<TColorProfiles&>(block_params) = params;
    TRasterBitmap decoded;
    ReadJpegStream(stream, decoded, block_params, progress,
                   {.TableStream = shared_tables ? &tables : nullptr,
                    .RawYCbCr = raw,
                    .ReadMetadata = false,
                    .InkCMYK = true,
                    .DropAppliedICC = false,
                    .PartOfPicture = page.BlockOffsets.size() > 1,
                    .NativeFormat = bitmap.PixelFormat() != ra24RGB});
    if (progress.Aborted()) return PassRefusal(block_params, params);
    if (block_params.ImageICCProfile) {
        const bool applied = block_params.ImageICCProfile->HasTransform();
        if (!params.ImageICCProfile) params.ImageICCProfile = block_params.ImageICCProfile;
        params.ImageICCProfile->Applied |= applied;
    }
    if (decoded.PixelFormat() != bitmap.PixelFormat() || decoded.Width() < area.Width() ||
        decoded.Height() < area.Height())
        return progress.Abort();
    for (int y = 0; y < area.Height(); ++y) {
        if (raw && decoded.PixelFormat() == ra24RGB) SwapRB24(decoded.RowPointer(y), area.Width());
        if (page.Photometric == TIFFColors::WhiteIsZero) InvertBytes(decoded.RowPointer(y), decoded.RowLength());
    }
    decoded.CopyRegionTo(bitmap, 0, 0, area.Left, area.Top, area.Width(), area.Height());
}

void ReadTIFFOldJPEG(const TTIFFVars& page, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    const bool has_strips = !page.BlockByteCounts.empty() && !page.IsTiled() && page.ImageLength > 0;
    has_strips ? ReadOldJpegStrips(page, bitmap, params, progress) : ReadOldJpegWhole(page, bitmap, params, progress);
}

}  // namespace reelpost::image
