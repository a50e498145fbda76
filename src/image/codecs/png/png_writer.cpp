#include <png.h>

#include <algorithm>

#include "image/codecs/common/callback_trap.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/png/png.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/streams/safe_write.h"

namespace reelpost::image {
namespace {

constexpr size_t kDataChunkSize = 64 * 1024;

[[noreturn]] void FailToCreate() { throw EInvalidGraphic("Error on creating PNG"); }

/// An image in the colour type and depth in which it is stored.
class PngImage {
public:
    /// `mask` is null for an opaque image.
    PngImage(const TRasterBitmap& bitmap, const TIOParamsVals& params, const TRasterMask* mask)
        : bilevel_(params.BitsPerSample == 1 ? std::optional<BilevelImage>(bitmap) : std::nullopt),
          source_(bilevel_ ? bilevel_->Bits() : bitmap),
          colors_(source_),
          mask_(mask),
          background_(params.PNGBackground) {
        if (params.SamplesPerPixel != 1) {
            Type = mask ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
            return;
        }
        if (!bilevel_) indexes_.emplace(source_, mask ? 255 : 256);
        Type = bilevel_ || (!mask && indexes_->IsAllGray()) ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
        if (!HasTransparentEntry()) Depth = params.BitsPerSample;
    }

    /// It is entry 0, and has the background's colour.
    bool HasTransparentEntry() const { return Type == PNG_COLOR_TYPE_PALETTE && mask_; }

    std::vector<png_color> Palette() const {
        std::vector<png_color> entries;
        if (Type != PNG_COLOR_TYPE_PALETTE) return entries;
        if (mask_) entries.push_back({background_.R, background_.G, background_.B});
        for (TRGB color : indexes_->Palette()) entries.push_back({color.R, color.G, color.B});
        return entries;
    }

    png_color_16 Background() const {
        png_color_16 color{.red = background_.R, .green = background_.G, .blue = background_.B};
        color.gray = RGBToGray(background_) * 257 >> (16 - Depth);
        if (Type == PNG_COLOR_TYPE_PALETTE && !mask_) color.index = indexes_->IndexOf(background_);
        return color;
    }

    /// Colours have blue first.
    const uint8_t* Row(int y) {
        switch (Type) {
            case PNG_COLOR_TYPE_RGB: return colors_.RowBytes(y);
            case PNG_COLOR_TYPE_RGB_ALPHA: return RowWithAlpha(y);
            case PNG_COLOR_TYPE_PALETTE: return mask_ ? RowWithTransparentEntry(y) : indexes_->Row(y).data();
            default: return Depth == 1 ? source_.RowPointer(y) : GrayRow(y);
        }
    }

    int Type = 0;
    int Depth = 8;

private:
    const uint8_t* RowWithAlpha(int y) {
        const std::span<const TRGB> colors = colors_.Row(y);
        const uint8_t* alphas = mask_->RowPointer(y);
        row_.resize(colors.size() * sizeof(TRGB32));
        auto* pixels = reinterpret_cast<TRGB32*>(row_.data());
        for (size_t x = 0; x < colors.size(); ++x) pixels[x] = {colors[x], alphas[x]};
        return row_.data();
    }

    const uint8_t* RowWithTransparentEntry(int y) {
        const ByteSpan indexes = indexes_->Row(y);
        const uint8_t* alphas = mask_->RowPointer(y);
        row_.resize(indexes.size());
        for (size_t x = 0; x < indexes.size(); ++x) row_[x] = alphas[x] < 255 ? 0 : indexes[x] + 1;
        return row_.data();
    }

    const uint8_t* GrayRow(int y) {
        const size_t width = source_.Width();
        row_.resize(width * Depth / 8);
        if (Depth == 16 && source_.PixelFormat() == ra16g) {
            const uint16_t* levels = source_.Row<uint16_t>(y);
            for (size_t x = 0; x < width; ++x) Store<uint16_t>(&row_[2 * x], levels[x], std::endian::big);
        } else {
            // A level in both bytes is that level times 257.
            const std::span<const TRGB> colors = colors_.Row(y);
            for (size_t i = 0; i < row_.size(); ++i) row_[i] = colors[Depth == 16 ? i / 2 : i].R;
        }
        return row_.data();
    }

    std::optional<BilevelImage> bilevel_;
    const TRasterBitmap& source_;
    ColorRows colors_;
    std::optional<IndexedRows> indexes_;
    const TRasterMask* mask_;
    TRGB background_;
    Bytes row_;
};

std::vector<png_text> TextChunks(TIOParamsVals& params) {
    std::vector<png_text> texts(std::min(params.PNGTextKeys.size(), params.PNGTextValues.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] = {.compression = PNG_TEXT_COMPRESSION_NONE,
                    .key = params.PNGTextKeys[i].data(),
                    .text = params.PNGTextValues[i].data(),
                    .text_length = params.PNGTextValues[i].size()};
    }
    return texts;
}

class PngWriter {
public:
    PngWriter(TStream& stream, TProgressRecord& progress) : stream_(stream), progress_(progress) {}
    PngWriter(const PngWriter&) = delete;
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }

    void WriteHeader(const PngImage& image, TSize size, TIOParamsVals& params) {
        trap_.Run([&] {
            png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, PngWriteError, [](png_structp, const char*) {});
            info_ = png_create_info_struct(png_);
        });
        if (!info_) FailToCreate();

        const std::vector<png_color> palette = image.Palette();
        const png_color_16 background = image.Background();
        const std::vector<png_text> texts = TextChunks(params);
        trap_.Run([&] {
            png_set_write_fn(png_, this, PngWriteData, [](png_structp) {});
            png_set_IHDR(png_, info_, size.Width, size.Height, image.Depth, image.Type,
                         params.PNGInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                         PNG_FILTER_TYPE_BASE);
            if (!palette.empty()) png_set_PLTE(png_, info_, palette.data(), palette.size());
            constexpr png_byte kClear = 0;
            if (image.HasTransparentEntry()) png_set_tRNS(png_, info_, &kClear, 1, nullptr);
            png_set_bKGD(png_, info_, &background);
            png_set_pHYs(png_, info_, std::max(PixelsPerMetre(params.DpiX), 0),
                         std::max(PixelsPerMetre(params.DpiY), 0), PNG_RESOLUTION_METER);
            png_set_text(png_, info_, texts.data(), texts.size());
            SetCompression(params);
            png_write_info(png_, info_);
            png_set_bgr(png_);
            passes_ = png_set_interlace_handling(png_);
        });
    }

    void WritePixels(PngImage& image, int height) {
        progress_.Begin(static_cast<double>(height) * passes_);
        for (int pass = 0; pass < passes_; ++pass) {
            for (int y = 0; y < height && !progress_.Aborted(); ++y) {
                const uint8_t* row = image.Row(y);
                trap_.Run([&] { png_write_row(png_, row); });
                progress_.Step();
            }
        }
        if (!progress_.Aborted()) trap_.Run([&] { png_write_end(png_, nullptr); });
    }

private:
    static void PngWriteError(png_structp png, const char*) {
        static_cast<PngWriter*>(png_get_error_ptr(png))->trap_.Shield(FailToCreate);
    }

    static void PngWriteData(png_structp png, png_bytep data, size_t count) {
        auto& self = *static_cast<PngWriter*>(png_get_io_ptr(png));
        self.trap_.Shield([&] { SafeStreamWrite(self.stream_, *self.progress_.Aborting, {data, count}); });
    }

    void SetCompression(const TPNGParams& params) {
        constexpr int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_PAETH};
        if (params.PNGFilter <= pnPaeth) png_set_filter(png_, PNG_FILTER_TYPE_BASE, kFilters[params.PNGFilter]);
        png_set_compression_level(png_, params.PNGCompression);
        png_set_compression_buffer_size(png_, kDataChunkSize);
    }

    TStream& stream_;
    TProgressRecord& progress_;
    CallbackTrap trap_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int passes_ = 1;
};

}  // namespace

void WritePNGStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    const TRasterMask* alpha_mask) {
    if (params.SamplesPerPixel == 1 && params.BitsPerSample != 1 && params.BitsPerSample != 16)
        params.BitsPerSample = 8;
    if (alpha_mask && alpha_mask->Full) alpha_mask = nullptr;
    const bool mask_fits = !alpha_mask || (alpha_mask->BitsPerPixel() == 8 && alpha_mask->Width() == bitmap.Width() &&
                                           alpha_mask->Height() == bitmap.Height());
    if (bitmap.HasNoImage() || !mask_fits) FailToCreate();

    PngImage image(bitmap, params, alpha_mask);
    PngWriter writer(stream, progress);
    writer.WriteHeader(image, bitmap.Size(), params);
    writer.WritePixels(image, bitmap.Height());
}

}  // namespace reelpost::image
