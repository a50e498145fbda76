#include <png.h>

#include "image/codecs/common/callback_trap.h"
#include "image/codecs/common/indexed_target.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/resolution.h"
#include "image/codecs/png/png.h"
#include "image/core/pixels/bits.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

/// Deflate packs at most 1032 bytes into one, and a byte holds at most eight pixels.
constexpr int64_t kMostPixelsPerByte = 1032 * 8;

struct BadData {};
struct EndOfStream {};

class PngReader {
public:
    PngReader(TStream& stream, TIOParamsVals& params, TProgressRecord& progress)
        : stream_(stream), params_(params), progress_(progress) {}
    PngReader(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

    void ReadHeader() {
        trap_.Run([&] {
            png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, PngReadError, [](png_structp, const char*) {});
            info_ = png_create_info_struct(png_);
        });
        if (!info_) throw BadData();
        trap_.Run([&] {
            png_set_read_fn(png_, this, PngReadData);
            png_read_info(png_, info_);
        });
        depth_ = png_get_bit_depth(png_, info_);
        type_ = png_get_color_type(png_, info_);

        params_.Width = png_get_image_width(png_, info_);
        params_.Height = png_get_image_height(png_, info_);
        params_.BitsPerSample = depth_;
        params_.SamplesPerPixel = png_get_channels(png_, info_);
        params_.PNGInterlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
        SetDpiFromPixelsPerMetre(params_, png_get_x_pixels_per_meter(png_, info_),
                                 png_get_y_pixels_per_meter(png_, info_));
        ReportTexts();
        ReportBackground();
        ReportPalette();
    }

    void ReadPixels(TRasterBitmap& bitmap) {
        if (type_ == PNG_COLOR_TYPE_PALETTE) return ReadIndexes(bitmap);
        const TRasterPixelFormat format = OutputFormat();
        int passes = 1;
        trap_.Run([&] {
            if (format == ra24RGB) AskForColor();
            if (format == ra16g && std::endian::native == std::endian::little) png_set_swap(png_);
            passes = png_set_interlace_handling(png_);
            png_read_update_info(png_, info_);
        });
        Allocate(bitmap, format);
        const std::optional<uint16_t> key = format == ra24RGB ? std::nullopt : TransparentGray();
        if (key) NewAlphaChannel(bitmap);

        progress_.Begin(static_cast<double>(bitmap.Height()) * passes);
        // The passes build on each other, and what they built is shown also when the file ends early.
        const bool interlaced = passes > 1;
        const auto put_key_alpha = [&] {
            for (int y = 0; y < bitmap.Height(); ++y) PutKeyAlpha(bitmap, *key, y);
        };
        try {
            for (int pass = 0; pass < passes; ++pass) {
                for (int y = 0; y < bitmap.Height() && !progress_.Aborted(); ++y) {
                    if (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
                        ReadRow(nullptr);
                    } else if (bitmap.HasAlphaChannel() && !key) {
                        ReadRowWithAlpha(bitmap.Row<TRGB>(y), bitmap.AlphaChannel()->RowPointer(y), interlaced);
                    } else {
                        ReadRow(bitmap.RowPointer(y));
                        if (key && !interlaced) PutKeyAlpha(bitmap, *key, y);
                    }
                    progress_.Step();
                }
            }
        } catch (...) {
            if (key && interlaced) put_key_alpha();
            throw;
        }
        if (key && interlaced) put_key_alpha();
    }

    /// Palette indexes are looked up here, since the library shows one beyond the palette as black without a word.
    void ReadIndexes(TRasterBitmap& bitmap) {
        const TRasterPixelFormat format = params_.NativePixelFormat && depth_ == 8 ? ra8p : ra24RGB;
        int passes = 1;
        trap_.Run([&] {
            if (depth_ < 8) png_set_packing(png_);
            passes = png_set_interlace_handling(png_);
            png_read_update_info(png_, info_);
        });
        Allocate(bitmap, format);
        const ByteSpan opacities = Opacities();
        TRasterBitmap* alpha = opacities.empty() ? nullptr : NewAlphaChannel(bitmap);

        IndexedTarget target(bitmap, params_.ColorMap, depth_);
        const int height = bitmap.Height();
        const size_t width = bitmap.Width();
        const auto put = [&](int y, const uint8_t* row) {
            target.PutRow(y, {row, width});
            if (alpha) PutOpacities({row, width}, opacities, alpha->RowToOverwrite(y));
        };
        progress_.Begin(static_cast<double>(height) * passes);
        if (passes == 1) {
            Bytes row(width);
            for (int y = 0; y < height && !progress_.Aborted(); ++y) {
                ReadRow(row.data());
                put(y, row.data());
                progress_.Step();
            }
        } else {
            // The passes build on each other. What they built is shown even when the file ends early.
            Bytes indexes(width * height);
            const auto put_all = [&] {
                for (int y = 0; y < height; ++y) put(y, &indexes[y * width]);
            };
            try {
                for (int pass = 0; pass < passes; ++pass) {
                    for (int y = 0; y < height && !progress_.Aborted(); ++y) {
                        ReadRow(PNG_ROW_IN_INTERLACE_PASS(y, pass) ? &indexes[y * width] : nullptr);
                        progress_.Step();
                    }
                }
            } catch (...) {
                put_all();
                throw;
            }
            put_all();
        }
        if (target.MetUnknownIndex()) throw BadData();
    }

    ByteSpan Opacities() {
        png_bytep opacities = nullptr;
        int count = 0;
        if (!png_get_tRNS(png_, info_, &opacities, &count, nullptr)) return {};
        return {opacities, static_cast<size_t>(count)};
    }

    /// The grey level of a grey image's tRNS chunk, at the file's depth.
    std::optional<uint16_t> TransparentGray() {
        png_color_16p color = nullptr;
        if (!png_get_tRNS(png_, info_, nullptr, nullptr, &color) || !color) return std::nullopt;
        return color->gray;
    }

    /// Pixels of the transparent grey level, kept in the file's depth, become clear. A level beyond the depth matches
    /// none, as in the library's own expansion.
    static void PutKeyAlpha(TRasterBitmap& bitmap, uint16_t key, int y) {
        const TRasterPixelFormat format = bitmap.PixelFormat();
        const uint8_t* samples = bitmap.RowPointer(y);
        uint8_t* alphas = bitmap.AlphaChannel()->RowToOverwrite(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const unsigned level = format == ra1g   ? TestBitMSB(samples, x)
                                   : format == ra8g ? samples[x]
                                                    : Load<uint16_t>(samples + 2 * x, std::endian::native);
            alphas[x] = level == key ? 0 : 255;
        }
    }

    static void PutOpacities(ByteSpan indexes, ByteSpan opacities, uint8_t* alphas) {
        for (size_t x = 0; x < indexes.size(); ++x)
            alphas[x] = indexes[x] < opacities.size() ? opacities[indexes[x]] : 255;
    }

    static TRasterBitmap* NewAlphaChannel(TRasterBitmap& bitmap) {
        TRasterBitmap* alpha = bitmap.GetAlphaChannel();
        if (!alpha) throw EInvalidOperation("An alpha channel cannot take an image with transparency");
        alpha->Full = false;
        return alpha;
    }

    void ReadEnd() {
        try {
            trap_.Run([&] { png_read_end(png_, nullptr); });
        } catch (EndOfStream) {
            // All the rows are there.
        }
    }

private:
    static void PngReadError(png_structp png, const char*) {
        static_cast<PngReader*>(png_get_error_ptr(png))->trap_.Shield([] { throw BadData(); });
    }

    static void PngReadData(png_structp png, png_bytep data, size_t count) {
        auto& self = *static_cast<PngReader*>(png_get_io_ptr(png));
        self.trap_.Shield([&] {
            if (self.stream_.Read(data, count) < count) throw EndOfStream();
            if (png_get_io_state(png) & PNG_IO_CHUNK_HDR)
                self.CheckChunkLength(ByteReader({data, count}, std::endian::big));
        });
    }

    /// The library allocates and clears whatever length a chunk claims. Only image data is read piece by piece.
    void CheckChunkLength(ByteReader header) {
        const auto length = header.Read<uint32_t>();
        if (header.ReadText(4) != "IDAT" && length > stream_.Remaining()) throw EndOfStream();
    }

    void ReportTexts() {
        params_.PNGTextKeys.clear();
        params_.PNGTextValues.clear();
        png_textp texts = nullptr;
        const size_t count = png_get_text(png_, info_, &texts, nullptr);
        for (const png_text& text : std::span(texts, count)) {
            params_.PNGTextKeys.push_back(text.key);
            params_.PNGTextValues.push_back(text.text ? text.text : "");
        }
    }

    void ReportBackground() {
        png_color_16p color;
        if (!png_get_bKGD(png_, info_, &color)) return;
        const int bits = type_ == PNG_COLOR_TYPE_PALETTE ? 8 : depth_;
        const auto level = [bits](int sample) { return bits == 16 ? sample >> 8 : sample * 255 / ((1 << bits) - 1); };
        params_.PNGBackground = MakeRGB(level(color->red), level(color->green), level(color->blue));
    }

    void ReportPalette() {
        params_.ColorMap.clear();
        png_colorp entries;
        int count;
        if (type_ != PNG_COLOR_TYPE_PALETTE || !png_get_PLTE(png_, info_, &entries, &count)) return;
        for (png_color entry : std::span(entries, count))
            params_.ColorMap.push_back(MakeRGB(entry.red, entry.green, entry.blue));
    }

    TRasterPixelFormat OutputFormat() const {
        if (type_ == PNG_COLOR_TYPE_GRAY && depth_ == 1) return ra1g;
        if (!params_.NativePixelFormat || depth_ < 8 || type_ != PNG_COLOR_TYPE_GRAY) return ra24RGB;
        return depth_ == 8 ? ra8g : ra16g;
    }

    /// A tRNS chunk becomes alpha.
    void AskForColor() {
        if (depth_ < 8) png_set_expand(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        if (depth_ == 16) png_set_strip_16(png_);
        if ((type_ & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png_);
        png_set_bgr(png_);
    }

    void Allocate(TRasterBitmap& bitmap, TRasterPixelFormat format) {
        if (!IsPlausibleSize(params_.Width, params_.Height, stream_.Remaining() * kMostPixelsPerByte) ||
            !AllocateReadTarget(bitmap, params_.Width, params_.Height, format))
            throw BadData();
        if (png_get_channels(png_, info_) != 4) return;
        NewAlphaChannel(bitmap);
        pixels_.resize(bitmap.Width());
    }

    void ReadRow(uint8_t* row) {
        trap_.Run([&] { png_read_row(png_, row, nullptr); });
    }

    /// A pass of an interlaced file adds to what the earlier ones left in the row.
    void ReadRowWithAlpha(TRGB* colors, uint8_t* alphas, bool interlaced) {
        const std::span pixels(pixels_);
        if (interlaced) {
            for (size_t x = 0; x < pixels.size(); ++x) pixels[x] = {colors[x], alphas[x]};
        }
        ReadRow(reinterpret_cast<uint8_t*>(pixels.data()));
        for (size_t x = 0; x < pixels.size(); ++x) {
            colors[x] = pixels[x].Color;
            alphas[x] = pixels[x].Spare;
        }
    }

    TStream& stream_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    CallbackTrap trap_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int depth_ = 0;
    int type_ = 0;
    std::vector<TRGB32> pixels_;
};

}  // namespace

bool IsPNGStream(TStream& stream) {
    const PositionRestorer restorer(stream);
    uint8_t start[4];
    return stream.Read(start, sizeof start) == sizeof start && png_sig_cmp(start, 0, sizeof start) == 0;
}

void ReadPNGStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   bool params_only) {
    try {
        PngReader reader(stream, params, progress);
        reader.ReadHeader();
        if (params_only) return;
        reader.ReadPixels(bitmap);
        if (!progress.Aborted()) reader.ReadEnd();
    } catch (BadData) {
        progress.Abort();
    } catch (EndOfStream) {
        progress.Abort();
    }
}

}  // namespace reelpost::image
