#include <array>
#include <cmath>

#include <thread>

#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/jpeg2000/jpeg2000.h"
#include "image/codecs/jpeg2000/opj_binding.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

using namespace j2k;

enum class ColorModel { kGray, kRGB, kYCbCr };

/// Offsets that turn centred chroma into red, green and blue, by the chroma byte.
struct YCbCrTables {
    std::array<int, 256> cr_to_r, cb_to_b, cr_to_g, cb_to_g;

    YCbCrTables() {
        for (int i = 0; i < 256; ++i) {
            const float d = i - 128;
            cr_to_r[i] = std::lround(1.402f * d);
            cb_to_b[i] = std::lround(1.772f * d);
            cr_to_g[i] = -std::lround(0.714136f * d);
            cb_to_g[i] = -std::lround(0.344136f * d);
        }
    }
};

const YCbCrTables& Tables() {
    static const YCbCrTables tables;
    return tables;
}

uint8_t Clamp(int value) { return std::clamp(value, 0, 255); }

std::optional<ColorModel> ModelByCount(const opj_image_t& image) {
    if (image.numcomps == 1 || image.numcomps == 2) return ColorModel::kGray;
    if (image.numcomps == 3 || image.numcomps == 4) return ColorModel::kRGB;
    return std::nullopt;
}

/// Bare code streams say nothing of colour, so the number of components decides; a file must name its space.
std::optional<ColorModel> ModelOf(const opj_image_t& image, bool file_format) {
    switch (image.color_space) {
        case OPJ_CLRSPC_GRAY: return ColorModel::kGray;
        case OPJ_CLRSPC_SRGB: return image.numcomps >= 3 ? std::optional(ColorModel::kRGB) : std::nullopt;
        case OPJ_CLRSPC_SYCC: return image.numcomps >= 3 ? std::optional(ColorModel::kYCbCr) : std::nullopt;
        case OPJ_CLRSPC_UNSPECIFIED: return ModelByCount(image);
        case OPJ_CLRSPC_UNKNOWN: return file_format ? std::nullopt : ModelByCount(image);
        default: return std::nullopt;
    }
}

bool HasUsableComponents(const opj_image_t& image, ColorModel model, bool decoded) {
    if (image.x1 <= image.x0 || image.y1 <= image.y0) return false;
    for (OPJ_UINT32 c = 0; c < (model == ColorModel::kGray ? 1u : 3u); ++c) {
        const opj_image_comp_t& component = image.comps[c];
        if ((decoded && !component.data) || component.dx == 0 || component.dy == 0 || component.prec == 0 ||
            component.prec > 31)
            return false;
    }
    return true;
}

/// One component as the image's pixels see it: subsampled ones are repeated.
class ComponentView {
public:
    ComponentView(const opj_image_t& image, const opj_image_comp_t& component)
        : component_(component),
          shift_(std::max<int>(0, component.prec - 8)),
          widen_(std::max<int>(0, 8 - component.prec)) {
        const int width = image.x1 - image.x0, height = image.y1 - image.y0;
        columns_.resize(width);
        rows_.resize(height);
        for (int j = 0; j < width; ++j) columns_[j] = Map((image.x0 + j) / component.dx, component.x0, component.w);
        for (int i = 0; i < height; ++i) rows_[i] = Map((image.y0 + i) / component.dy, component.y0, component.h);
    }

    /// The top eight bits of the sample.
    uint8_t Top8(int j, int i) const {
        int64_t sample = component_.data[size_t(rows_[i]) * component_.w + columns_[j]];
        if (component_.sgnd) sample += int64_t{1} << (component_.prec - 1);
        sample = std::clamp<int64_t>(sample, 0, (int64_t{1} << component_.prec) - 1);
        return widen_ > 0 ? sample << widen_ : sample >> shift_;
    }

private:
    static unsigned Map(unsigned position, unsigned origin, unsigned size) {
        return position < origin || position - origin >= size ? 0 : position - origin;
    }

    const opj_image_comp_t& component_;
    const int shift_, widen_;
    std::vector<unsigned> columns_, rows_;
};

void ReportImage(const opj_image_t& image, ColorModel model, TIOParamsVals& params) {
    params.BitsPerSample = image.comps[0].prec;
    params.SamplesPerPixel = model == ColorModel::kGray ? 1 : 3;
    params.SetDpiX(DefaultDpiX);
    params.SetDpiY(DefaultDpiY);
    params.ColorMap.clear();
    params.Width = image.x1 - image.x0;
    params.Height = image.y1 - image.y0;
}

/// Full-size unsigned 8-bit components, the common case, need no mapping or scaling.
bool IsPlainRGB(const opj_image_t& image, ColorModel model) {
    if (model != ColorModel::kRGB) return false;
    for (int c = 0; c < 3; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        if (component.dx != 1 || component.dy != 1 || component.prec != 8 || component.sgnd ||
            component.x0 != image.x0 || component.y0 != image.y0 || component.w != image.x1 - image.x0 ||
            component.h != image.y1 - image.y0)
            return false;
    }
    return true;
}

void PutPlainRGB(const opj_image_t& image, TRasterBitmap& bitmap, TProgressRecord& progress) {
    const size_t width = bitmap.Width();
    const int height = bitmap.Height();
    const auto copy_rows = [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const size_t at = i * width;
            const OPJ_INT32 *red = image.comps[0].data + at, *green = image.comps[1].data + at,
                            *blue = image.comps[2].data + at;
            uint8_t* row = bitmap.RowToOverwrite(i);
            for (size_t j = 0; j < width; ++j) {
                row[3 * j] = uint8_t(std::clamp(blue[j], 0, 255));
                row[3 * j + 1] = uint8_t(std::clamp(green[j], 0, 255));
                row[3 * j + 2] = uint8_t(std::clamp(red[j], 0, 255));
            }
        }
    };
    RowProgress rows(progress, height);
    // Rows in memory may be filled side by side; those of a file or a platform bitmap go through one mapping.
    const int workers =
        bitmap.Location() == raMemory ? int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) : 1;
    constexpr int kBandRows = 256;
    for (int first = 0; first < height && !progress.Aborted(); first += workers * kBandRows) {
        std::vector<std::thread> threads;
        for (int w = 1; w < workers; ++w) {
            const int start = std::min(height, first + w * kBandRows);
            threads.emplace_back(copy_rows, start, std::min(height, start + kBandRows));
        }
        copy_rows(first, std::min(height, first + kBandRows));
        for (std::thread& thread : threads) thread.join();
        rows.Reach(std::min(height, first + workers * kBandRows));
    }
}

void PutPixels(const opj_image_t& image, ColorModel model, TRasterBitmap& bitmap, TProgressRecord& progress) {
    if (bitmap.PixelFormat() == ra24RGB && IsPlainRGB(image, model)) return PutPlainRGB(image, bitmap, progress);
    std::vector<ComponentView> views;
    const int used = model == ColorModel::kGray ? 1 : 3;
    for (int c = 0; c < used; ++c) views.emplace_back(image, image.comps[c]);
    const YCbCrTables& tables = Tables();
    RowProgress rows(progress, bitmap.Height());
    for (int i = 0; i < bitmap.Height(); ++i) {
        if (bitmap.PixelFormat() == ra1g) {
            uint8_t* bits = bitmap.RowToOverwrite(i);
            for (int j = 0; j < bitmap.Width(); ++j) WriteBitMSB(bits, j, views[0].Top8(j, i) != 0);
        } else {
            TRGB* row = bitmap.Row<TRGB>(i);
            for (int j = 0; j < bitmap.Width(); ++j) {
                if (model == ColorModel::kGray) {
                    row[j] = MakeGray(views[0].Top8(j, i));
                    continue;
                }
                const uint8_t a = views[0].Top8(j, i), b = views[1].Top8(j, i), c = views[2].Top8(j, i);
                row[j] = model == ColorModel::kRGB
                             ? MakeRGB(a, b, c)
                             : MakeRGB(Clamp(a + tables.cr_to_r[c]), Clamp(a + tables.cb_to_g[b] + tables.cr_to_g[c]),
                                       Clamp(a + tables.cb_to_b[b]));
            }
        }
        rows.Step();
        if (progress.Aborted()) return;
    }
}

bool HasSignature(TStream& stream, std::span<const uint32_t> words, size_t word_size) {
    const PositionRestorer restorer(stream);
    for (uint32_t word : words) {
        uint8_t bytes[4] = {};
        if (stream.Read(bytes, word_size) != word_size) return false;
        const uint32_t value =
            word_size == 4 ? Load<uint32_t>(bytes, std::endian::big) : Load<uint16_t>(bytes, std::endian::big);
        if (value != word) return false;
    }
    return true;
}

}  // namespace

bool IsJP2Stream(TStream& stream) {
    constexpr std::array<uint32_t, 3> kSignature{12, 0x6A502020, 0x0D0A870A};
    return HasSignature(stream, kSignature, 4);
}

bool IsJ2KStream(TStream& stream) {
    constexpr std::array<uint32_t, 2> kSignature{0xFF4F, 0xFF51};
    return HasSignature(stream, kSignature, 2);
}

void ReadJ2000Stream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                     bool params_only) {
    const bool file_format = IsJP2Stream(stream);
    if (!file_format && !IsJ2KStream(stream)) return progress.Abort();
    const Codec codec(opj_create_decompress(file_format ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    Silence(codec.get());
    opj_dparameters_t settings;
    opj_set_default_decoder_parameters(&settings);
    const Stream input = BindStream(stream, /*input=*/true);
    opj_image_t* header = nullptr;
    if (!opj_setup_decoder(codec.get(), &settings)) return progress.Abort();
    UseAllCores(codec.get());
    if (!opj_read_header(input.get(), codec.get(), &header)) return progress.Abort();
    const Image image(header);
    // A file's colour space, and the colours of a palette, are known only once the image is decoded.
    const std::optional<ColorModel> counted = ModelByCount(*image);
    if (!counted || !HasUsableComponents(*image, *counted, false)) return progress.Abort();
    if (params_only) return ReportImage(*image, *counted, params);
    if (!opj_decode(codec.get(), input.get(), image.get()) || !opj_end_decompress(codec.get(), input.get()))
        return progress.Abort();
    const std::optional<ColorModel> model = ModelOf(*image, file_format);
    if (!model || !HasUsableComponents(*image, *model, true)) return progress.Abort();
    ReportImage(*image, *model, params);
    const bool bilevel = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
    if (!AllocateReadTarget(bitmap, params.Width, params.Height, bilevel ? ra1g : ra24RGB)) return progress.Abort();
    PutPixels(*image, *model, bitmap, progress);
}

}  // namespace reelpost::image
