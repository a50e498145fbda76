#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/tiff/strip_workers.h"
#include "image/codecs/tiff/tiff.h"
#include "image/codecs/tiff/tiff_jpeg.h"
#include "image/codecs/tiff/tiff_row_decoder.h"
#include "image/codecs/tiff/tiff_samples.h"
#include "image/core/metadata/exif.h"
#include "image/core/settings.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

constexpr int kLargestThumbnail = 400;
/// As many as other readers take, on a machine that others share.
constexpr unsigned kMostStripWorkers = 4;
/// Below this many bytes of pixels, starting threads costs more than they save.
constexpr int64_t kSmallestSharedPage = 1 << 20;
/// Planar pages are read as planes of red, green and blue.
constexpr size_t kPlanes = 3;

/// How a page is cut into strips or tiles.
struct BlockGrid {
    explicit BlockGrid(const TTIFFVars& page)
        : image{page.ImageWidth, page.ImageLength},
          block(page.IsTiled() ? TSize{page.TileWidth, page.TileLength} : TSize{page.ImageWidth, page.RowsPerStrip}) {}

    size_t Across() const { return (image.Width - 1) / block.Width + 1; }
    size_t Count() const { return Across() * ((image.Height - 1) / block.Height + 1); }
    /// The part of a block that lies inside the image.
    TRect Area(size_t index) const {
        const int x = index % Across() * block.Width, y = index / Across() * block.Height;
        return {x, y, x + std::min(block.Width, image.Width - x), y + std::min(block.Height, image.Height - y)};
    }

    TSize image, block;
};

constexpr int kLongestSide = 1 << 22;

bool CouldHold(const TTIFFVars& page, TSize size) {
    // Deflate packs about a thousand bytes into one, and a fax coding a whole row into one bit.
    constexpr int64_t kMostPixelsPerBit = 1400;
    if (size.Width < 1 || size.Height < 1 || size.Width > kLongestSide || size.Height > kLongestSide) return false;
    const int64_t bits = 8 * std::min<uint64_t>(page.File.Size, UINT32_MAX);
    return IsPlausibleSize(size.Width, size.Height, bits * (IsFax(page.Compression) ? size.Width : kMostPixelsPerBit));
}

/// The stored bytes that the page's blocks take, each counted once however many blocks share it.
uint64_t DistinctBlockBytes(const TTIFFVars& page, const BlockGrid& grid) {
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    const auto add = [&](uint64_t offset, uint64_t size) {
        if (size > 0) ranges.emplace_back(offset, offset + size);
    };
    if (page.IsOldJPEG()) {
        add(page.JPEGInterchangeFormat,
            std::min<uint64_t>(page.JPEGInterchangeFormatLength, page.File.BytesFrom(page.JPEGInterchangeFormat)));
        for (size_t block = 0; block < page.BlockOffsets.size(); ++block)
            add(page.BlockOffsets[block], TIFFBlockSize(page, block));
        // Without the sizes of its strips, the stream runs from its start.
        if (page.BlockByteCounts.empty()) add(0, page.File.Size);
    } else {
        const size_t planes = page.IsPlanar() ? kPlanes : 1, stored = page.BlockOffsets.size() / planes;
        for (size_t plane = 0; plane < planes; ++plane) {
            for (size_t block = 0; block < std::min(stored, grid.Count()); ++block)
                add(page.BlockOffsets[plane * stored + block],
                    TIFFBlockReach(page, plane * stored + block, grid.block));
        }
    }
    std::ranges::sort(ranges);
    uint64_t total = 0, covered = 0;
    for (const auto& [start, end] : ranges) {
        if (end <= covered) continue;
        total += end - std::max(start, covered);
        covered = end;
    }
    return total;
}

/// Whether the page's stored bytes can hold its rows. Blocks that share their bytes, or overlap, would otherwise make
/// a small file cost the time and memory of a picture that it does not hold. A page of ordinary size opens whatever
/// its data, so that one cut short, or a blank fax page, still shows.
bool StoredBytesCouldHold(const TTIFFVars& page, const BlockGrid& grid, TRasterPixelFormat format) {
    constexpr int64_t kOrdinaryPageBytes = 32 << 20;
    const int bits = (page.IsOldJPEG() ? BitCountOf(ra24RGB) : BitCountOf(format)) + (page.HasAlpha() ? 8 : 0);
    if (PixelBytes(page.ImageWidth, bits) * page.ImageLength <= kOrdinaryPageBytes) return true;
    const uint64_t stored = DistinctBlockBytes(page, grid);
    if (page.IsOldJPEG())
        return uint64_t(page.ImageWidth) * uint64_t(page.ImageLength) <= stored * 8 * kMostTIFFJpegPixelsPerBit;
    const size_t planes = page.IsPlanar() ? kPlanes : 1;
    const uint64_t rows = uint64_t{grid.Across()} * planes * page.ImageLength;
    return TIFFRowBytes(page, grid.block.Width) <= MostTIFFRowBytes(page, stored, grid.block.Width) / rows;
}

/// Whether the page's pixels are worth the time that its blocks take, each apart from its rows: a JPEG's set-up, or
/// another coding's. A tile or strip of a few pixels costs far more than they may.
bool HasBlocksWorthTheirCost(const TTIFFVars& page, const BlockGrid& grid) {
    // As measured on blocks of a pixel.
    const double block_seconds = page.Compression == TIFFCoding::JPEG ? 20e-6 : 7e-6;
    const double pixels = double(page.ImageWidth) * double(page.ImageLength);
    const size_t planes = page.IsPlanar() ? kPlanes : 1;
    return double(grid.Count() * planes) * block_seconds <= 1 + 150e-9 * pixels;
}

bool IsSupported(const TTIFFVars& page, TRasterPixelFormat format) {
    if (page.PlanarConfig != 1 && page.PlanarConfig != kTIFFPlanar) return false;
    if (page.IsTiled() && (page.IsPlanar() || format == raCMYK || format == raRGB48)) return false;
    if (page.Compression != TIFFCoding::JPEG) return CanDecodeTIFFRows(page) && TIFFSampleStore::Supports(page);
    if (page.IsPlanar()) return false;
    if (page.IsGray()) return page.Has(1, 8);
    if (page.Photometric == TIFFColors::CMYK) return page.Has(4, 8);
    return page.Has(3, 8) && (page.Photometric == TIFFColors::RGB || page.Photometric == TIFFColors::YCbCr);
}

/// What the user is told of a page that `IsSupported` refuses.
std::string UnsupportedKind(const TTIFFVars& page) {
    const auto number = [](auto value) { return std::to_string(int64_t(value)); };
    const TIFFCoding coding = page.Compression;
    if (!IsFax(coding) && !IsJpeg(coding) && coding != TIFFCoding::Deflate && coding != TIFFCoding::AdobeDeflate &&
        coding != TIFFCoding::None && coding != TIFFCoding::LZW && coding != TIFFCoding::PackBits)
        return "TIFF compression " + number(coding);
    return "TIFF pages of " + number(page.SamplesPerPixel) + " samples of " + number(page.BitsPerSample) +
           " bits, photometric " + number(page.Photometric) + ", compression " + number(page.Compression) +
           (page.IsPlanar() ? ", planar" : "") + (page.IsTiled() ? ", tiled" : "") +
           (page.Predictor > 1 ? ", predictor " + number(page.Predictor) : "");
}

void TurnMask(TRasterMask& mask, int orientation) {
    TRasterBitmap plane;
    plane.CopyFromMask(&mask);
    ApplyExifOrientation(plane, orientation);
    plane.CopyToMask(mask);
}

class PageReader {
public:
    PageReader(const TTIFFVars& page, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress)
        : page_(page),
          grid_(page),
          bitmap_(bitmap),
          params_(params),
          progress_(progress),
          lzw_(params.TIFFLZWDecompressor ? params.TIFFLZWDecompressor : DefaultTIFFLZWDecompressor) {}

    void Read(std::optional<TRasterMask>& alpha_mask, const TIFFReadOptions& options) {
        const bool has_size = page_.ImageWidth > 0 && page_.ImageLength > 0;
        if ((!has_size && !options.IsThumbnail) || (page_.Compression == TIFFCoding::LZW && !lzw_))
            return progress_.Abort();
        if (options.ParamsOnly) return;
        if (options.IsThumbnail && std::max(page_.ImageWidth, page_.ImageLength) > kLargestThumbnail)
            return progress_.Abort();
        if ((has_size || !page_.IsOldJPEG()) &&
            !(CouldHold(page_, grid_.image) &&
              StoredBytesCouldHold(page_, grid_, page_.PixelFormat(params_.NativePixelFormat)))) {
            if (has_size) RefuseSize();
            return progress_.Abort();
        }
        if (has_size && !HasBlocksWorthTheirCost(page_, grid_)) {
            params_.ReadRefusal = rrTooManyTiles;
            return progress_.Abort();
        }

        if (!options.IgnoreAlpha && has_size && (alpha_mask || page_.HasAlpha())) {
            mask_ = &alpha_mask.emplace(page_.ImageWidth, page_.ImageLength, 8);
            mask_->Fill(255);
        }
        {
            const ScopeExit restore([this, access = bitmap_.Access] { bitmap_.Access = access; });
            bitmap_.Access = kReadWrite;
            page_.IsOldJPEG() ? ReadTIFFOldJPEG(page_, bitmap_, params_, progress_) : ReadBlocks(options.IsThumbnail);
        }
        if (!params_.TIFFEnableAdjustOrientation || params_.TIFFOrientation <= 1 || progress_.Aborted()) return;
        ApplyExifOrientation(bitmap_, params_.TIFFOrientation);
        if (mask_) TurnMask(*mask_, params_.TIFFOrientation);
    }

private:
    /// Records why a page of its size is refused: beyond what any reader takes, or more than its file holds.
    void RefuseSize() {
        const bool too_large = int64_t{page_.ImageWidth} * page_.ImageLength > kMostReadPixels ||
                               std::max(page_.ImageWidth, page_.ImageLength) > kLongestSide;
        params_.ReadRefusal = too_large ? rrTooLarge : rrTooLargeForFile;
        params_.Width = page_.ImageWidth;
        params_.Height = page_.ImageLength;
    }

    void ReadBlocks(bool blank_first) {
        const TRasterPixelFormat format = page_.PixelFormat(params_.NativePixelFormat);
        // Storage that is kept holds an earlier image, whose rows must stay where this one's are not read.
        const bool blank = blank_first || bitmap_.Width() != page_.ImageWidth ||
                           bitmap_.Height() != page_.ImageLength || bitmap_.PixelFormat() != format;
        if (!IsSupported(page_, format)) {
            RefuseUnsupported(params_, UnsupportedKind(page_));
            return progress_.Abort();
        }
        if (!CouldHold(page_, grid_.block) ||
            !AllocateReadTarget(bitmap_, page_.ImageWidth, page_.ImageLength, format, params_))
            return progress_.Abort();
        if (format == ra8p) bitmap_.SetPalette(page_.ColorMap);
        if (blank_first) bitmap_.FillWithValue(0);

        const size_t stored = page_.BlockOffsets.size() / (page_.IsPlanar() ? kPlanes : 1);
        RowProgress rows(progress_, std::min<size_t>(grid_.Across() * page_.ImageLength, INT_MAX));
        progress_.PercentPerBlock = 100.0 / grid_.Count();
        if (const unsigned threads = StripThreads(blank); threads > 1) {
            ReadStripsSideBySide(std::min(stored, grid_.Count()), threads, rows);
            if (stored < grid_.Count() && !progress_.Aborted()) progress_.Abort();
            return;
        }
        for (size_t block = 0; block < grid_.Count() && !progress_.Aborted(); ++block) {
            if (block == stored) return progress_.Abort();
            if (page_.Compression == TIFFCoding::JPEG)
                ReadJpeg(block, rows);
            else if (page_.IsPlanar())
                ReadPlanes(block, stored, rows);
            else
                ReadRows(block, rows);
        }
    }

    void ReadJpeg(size_t block, RowProgress& rows) {
        const bool alone = grid_.Count() == 1;
        TProgressRecord progress = progress_;
        if (!alone) progress.OnProgress = nullptr;
        ReadTIFFJpegBlock(page_, block, grid_.Area(block), bitmap_, params_, jpeg_bytes_, progress);
        if (!alone) rows.Reach(progress_.Counter + grid_.Area(block).Height());
    }

    template <typename NextRow>
    void StoreTIFFRows(size_t block, RowProgress& rows, NextRow next_row) {
        TIFFSampleStore store(page_, bitmap_, mask_, params_);
        const TRect area = grid_.Area(block);
        for (int y = area.Top; y < area.Bottom && !progress_.Aborted(); ++y) {
            store.StoreRow(next_row(), {area.Left, y}, area.Width());
            rows.Step();
        }
    }

    void ReadRows(size_t block, RowProgress& rows) {
        TIFFRowDecoder decoder(page_, block, grid_.block, lzw_, packed_[0]);
        StoreTIFFRows(block, rows, [&] { return decoder.DecodeTIFFRow().data(); });
    }

    /// Strips that are read whole before they are decoded, by decoders of our own, into rows in memory that no
    /// colour profile changes, can be decoded side by side. Rows that are not read must stay blank.
    unsigned StripThreads(bool blank) const {
        const bool buffered = page_.Compression == TIFFCoding::PackBits || IsFax(page_.Compression);
        const auto has_profile = [](const std::optional<TRasterICC>& profile) {
            return profile && profile->HasProfile();
        };
        const bool profiled =
            ColorManagementEnabled && (has_profile(params_.ImageICCProfile) || has_profile(params_.DefaultICCProfile));
        if (!blank || !buffered || profiled || mask_ || page_.IsTiled() || page_.IsPlanar() ||
            bitmap_.Location() != raMemory || int64_t{bitmap_.RowLength()} * bitmap_.Height() < kSmallestSharedPage)
            return 1;
        return std::min<size_t>({kMostStripWorkers, std::max(1u, std::thread::hardware_concurrency()), grid_.Count()});
    }

    /// Takes the strips' rows in order, as `ReadRows` stores them, so that progress, aborting, a damaged strip and the
    /// stream's position afterwards are those of reading one strip after another.
    void ReadStripsSideBySide(size_t strips, unsigned threads, RowProgress& rows) {
        std::mutex file_lock;
        std::vector<Bytes> packed(threads);
        // Where each strip's bytes ended in the stream; written before the strip is done.
        std::vector<uint64_t> read_ends(strips);
        StripWorkers workers(strips, threads, [&](size_t strip, unsigned worker, int& rows_stored) {
            // The decoder reads its whole strip as it opens.
            std::unique_lock reading(file_lock, std::defer_lock);
            if (!ReadsTIFFBlocksConcurrently(page_.File)) reading.lock();
            TIFFRowDecoder decoder(page_, strip, grid_.block, lzw_, packed[worker]);
            if (reading) reading.unlock();
            read_ends[strip] = decoder.ReadEnd();
            TIFFSampleStore store(page_, bitmap_, mask_, params_);
            const TRect area = grid_.Area(strip);
            for (int y = area.Top; y < area.Bottom; ++y, ++rows_stored)
                store.StoreRow(decoder.DecodeTIFFRow().data(), {area.Left, y}, area.Width());
        });
        // The rows before `y` have been taken, and no strip after `strip` has.
        int y = 0;
        size_t strip = 0;
        // Blanks the rows that a worker may have filled past the last one taken, and leaves the stream after the last
        // bytes read up to that one's strip.
        const auto stop = [&] {
            const size_t begun = workers.Stop();
            const int end = begun > 0 ? grid_.Area(begun - 1).Bottom : 0;
            for (; y < end; ++y) std::fill_n(bitmap_.RowToOverwrite(y), bitmap_.RowLength(), 0);
            for (size_t read = std::min(strip + 1, strips); read-- > 0;) {
                if (read_ends[read] != 0) return page_.File.Stream->SetPosition(read_ends[read]);
            }
        };
        try {
            for (; strip < strips; ++strip) {
                const StripWorkers::Outcome outcome = workers.Wait(strip);
                const TRect area = grid_.Area(strip);
                for (y = area.Top; y < area.Top + outcome.rows_stored;) {
                    if (progress_.Aborted()) return stop();
                    ++y;
                    rows.Step();
                }
                if (outcome.failure) std::rethrow_exception(outcome.failure);
                if (progress_.Aborted()) return stop();
            }
            strip = strips - 1;
            stop();
        } catch (...) {
            stop();
            throw;
        }
    }

    void ReadPlanes(size_t strip, size_t strips_per_plane, RowProgress& rows) {
        const auto open = [&](size_t plane) {
            return TIFFRowDecoder(page_, plane * strips_per_plane + strip, grid_.block, lzw_, packed_[plane]);
        };
        TIFFRowDecoder planes[kPlanes] = {open(0), open(1), open(2)};
        Bytes row(kPlanes * page_.ImageWidth);
        StoreTIFFRows(strip, rows, [&] {
            for (size_t plane = 0; plane < kPlanes; ++plane) {
                const ByteSpan samples = planes[plane].DecodeTIFFRow();
                for (size_t x = 0; x < samples.size(); ++x) row[kPlanes * x + plane] = samples[x];
            }
            return row.data();
        });
    }

    const TTIFFVars& page_;
    const BlockGrid grid_;
    TRasterBitmap& bitmap_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    TTIFFLZWDecompressor lzw_;
    TIFFJpegBytes jpeg_bytes_{page_};
    TRasterMask* mask_ = nullptr;
    /// The stored bytes of the blocks being decoded, one buffer for each plane.
    Bytes packed_[kPlanes];
};

TTIFFDirectory OpenPage(const TIFFFile& file, uint32_t offset, int sub_index) {
    TTIFFDirectory page(file, offset);
    const uint32_t sub_image = sub_index >= 0 ? page.GetTIFFTagIntAt(tiff_tag::SubIFDs, sub_index) : 0;
    return sub_image != 0 ? TTIFFDirectory(file, sub_image) : page;
}

}  // namespace

int ReadTIFFStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   std::optional<TRasterMask>& alpha_mask, const TIFFReadOptions& options) {
    const auto file = TIFFFile::Open(stream, options.RelativeOffsets ? stream.Position() : 0);
    if (file && file->FirstDirectory == 0) return 0;
    const auto chain = file ? WalkTIFFChain(*file, file->FirstDirectory) : std::vector<TIFFChainLink>();
    if (chain.empty()) progress.Abort();
    if (size_t(params.TIFFImageIndex) >= chain.size()) return chain.size();

    try {
        const TTIFFDirectory tags = OpenPage(*file, chain[params.TIFFImageIndex].Directory, params.TIFFSubIndex);
        const TTIFFVars page(tags);
        if (page.BitsPerSample == 0) throw EReadError("The samples differ in depth");
        params.SetImageCount(chain.size());
        ReadTIFFParams(tags, page, params);
        PageReader(page, bitmap, params, progress).Read(alpha_mask, options);
    } catch (const Exception&) {
        progress.Abort();
    }
    if (params.ImageICCProfile) params.ImageICCProfile->FreeTransform();
    return chain.size();
}

}  // namespace reelpost::image
