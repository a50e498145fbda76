#include <array>
#include <cmath>
#include <numeric>
#include <optional>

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

/// The image's rows `first` to `first` + the band's height, from a band decoded on its own.
void PutPlainRGB(const opj_image_t& band, TRasterBitmap& bitmap, int first) {
    const size_t width = bitmap.Width();
    const int height = band.y1 - band.y0;
    const auto copy_rows = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const size_t at = i * width;
            const OPJ_INT32 *red = band.comps[0].data + at, *green = band.comps[1].data + at,
                            *blue = band.comps[2].data + at;
            uint8_t* row = bitmap.RowToOverwrite(first + i);
            for (size_t j = 0; j < width; ++j) {
                row[3 * j] = uint8_t(std::clamp(blue[j], 0, 255));
                row[3 * j + 1] = uint8_t(std::clamp(green[j], 0, 255));
                row[3 * j + 2] = uint8_t(std::clamp(red[j], 0, 255));
            }
        }
    };
    // Rows in memory may be filled side by side; those of a file or a platform bitmap go through one mapping.
    const int workers =
        bitmap.Location() == raMemory ? int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) : 1;
    const int share = (height + workers - 1) / workers;
    std::vector<std::thread> threads;
    for (int w = 1; w < workers && w * share < height; ++w)
        threads.emplace_back(copy_rows, w * share, std::min(height, (w + 1) * share));
    copy_rows(0, std::min(height, share));
    for (std::thread& thread : threads) thread.join();
}

void PutPixels(const opj_image_t& band, ColorModel model, TRasterBitmap& bitmap, int first, RowProgress& rows,
               TProgressRecord& progress) {
    const int height = band.y1 - band.y0;
    if (bitmap.PixelFormat() == ra24RGB && IsPlainRGB(band, model)) {
        PutPlainRGB(band, bitmap, first);
        return rows.Reach(first + height);
    }
    std::vector<ComponentView> views;
    const int used = model == ColorModel::kGray ? 1 : 3;
    for (int c = 0; c < used; ++c) views.emplace_back(band, band.comps[c]);
    const YCbCrTables& tables = Tables();
    for (int i = 0; i < height; ++i) {
        if (bitmap.PixelFormat() == ra1g) {
            uint8_t* bits = bitmap.RowToOverwrite(first + i);
            for (int j = 0; j < bitmap.Width(); ++j) WriteBitMSB(bits, j, views[0].Top8(j, i) != 0);
        } else {
            TRGB* row = bitmap.Row<TRGB>(first + i);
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

/// The grid of tiles: the first row's top, the rows' height and their count.
struct TileRows {
    OPJ_UINT32 top = 0, height = 0, count = 0, columns = 0;
};

TileRows TileRowsOf(opj_codec_t* codec) {
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info) return {};
    const TileRows rows{info->ty0, info->tdy, info->th, info->tw};
    opj_destroy_cstr_info(&info);
    return rows;
}

/// How many rows of a single tile are decoded at a time. The library holds every sample of what it decodes as 32
/// bits, four times a byte; bands keep that small beside the image. Each band starts on a row that every component
/// has, so that subsampled ones repeat as over the whole image.
OPJ_UINT32 BandRows(const opj_image_t& image) {
    constexpr int64_t kBandSamples = 1 << 20;
    constexpr int64_t kBlockRows = 64;
    int64_t step = kBlockRows;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) step = std::lcm(step, int64_t{image.comps[c].dy});
    const int64_t wanted = kBandSamples / std::max<int64_t>(1, image.x1 - image.x0);
    return OPJ_UINT32(std::min<int64_t>(UINT32_MAX / 2, std::max<int64_t>(1, (wanted + step - 1) / step) * step));
}

/// A codec with the stream's headers read, from the image's start.
struct Decoder {
    Codec codec;
    Stream input;
    Image image;

    bool Open(TStream& stream, int64_t start, bool file_format) {
        stream.SetPosition(start);
        codec.reset(opj_create_decompress(file_format ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        Silence(codec.get());
        opj_dparameters_t settings;
        opj_set_default_decoder_parameters(&settings);
        input = BindStream(stream, /*input=*/true);
        opj_image_t* header = nullptr;
        if (!opj_setup_decoder(codec.get(), &settings)) return false;
        UseAllCores(codec.get());
        const bool read = opj_read_header(input.get(), codec.get(), &header);
        image.reset(header);
        return read;
    }

    /// The rows `top` to `bottom` of the image, which then holds them alone.
    bool DecodeArea(OPJ_UINT32 top, OPJ_UINT32 bottom) {
        opj_image_t& area = *image;
        return opj_set_decode_area(codec.get(), &area, area.x0, top, area.x1, bottom) &&
               opj_decode(codec.get(), input.get(), &area) && area.y0 == top && area.y1 == bottom;
    }

    bool End() { return opj_end_decompress(codec.get(), input.get()); }
};

/// Decodes the image band by band, and whole only where the library cannot part it. A single tile is read a few
/// rows at a time; a grid of tiles a row of tiles at a time, each by a codec of its own, since a codec decodes one
/// area of such a grid. `put(band, first)` takes each decoded part, whose rows start at the image's row `first`; it
/// answers false to stop, having set the abort flag when something failed.
template <typename Put>
bool DecodeBands(Decoder& decoder, TStream& stream, int64_t start, bool file_format, Put put) {
    const OPJ_UINT32 y0 = decoder.image->y0, y1 = decoder.image->y1;
    const TileRows tiles = TileRowsOf(decoder.codec.get());
    const bool single = tiles.count == 1 && tiles.columns == 1;
    const OPJ_UINT32 rows = single ? BandRows(*decoder.image) : tiles.height;
    // Rows of tiles that split a subsampled row would each lack a row of the other.
    const auto splits_samples = [&] {
        for (OPJ_UINT32 c = 0; c < decoder.image->numcomps; ++c) {
            const OPJ_UINT32 step = decoder.image->comps[c].dy;
            if (step == 0 || tiles.top % step != 0 || tiles.height % step != 0) return true;
        }
        return false;
    };
    if (rows == 0 || y1 - y0 <= rows || (!single && (tiles.count <= 1 || splits_samples())))
        return opj_decode(decoder.codec.get(), decoder.input.get(), decoder.image.get()) && decoder.End() &&
               put(*decoder.image, 0);
    const OPJ_UINT32 origin = single ? 0 : tiles.top;
    for (OPJ_UINT32 top = y0; top < y1;) {
        const OPJ_UINT32 bottom = std::min<uint64_t>(y1, origin + (uint64_t{top - origin} / rows + 1) * rows);
        if ((!single && top != y0 && !decoder.Open(stream, start, file_format)) || !decoder.DecodeArea(top, bottom))
            return false;
        if (!put(*decoder.image, top - y0)) return true;
        if (!single && !decoder.End()) return false;
        top = bottom;
    }
    return !single || decoder.End();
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
    const int64_t start = stream.Position();
    Decoder decoder;
    if (!decoder.Open(stream, start, file_format)) return progress.Abort();
    const opj_image_t* image = decoder.image.get();
    // A file's colour space, and the colours of a palette, are known only once the image is decoded.
    const std::optional<ColorModel> counted = ModelByCount(*image);
    if (!counted || !HasUsableComponents(*image, *counted, false)) return progress.Abort();
    if (params_only) return ReportImage(*image, *counted, params);
    const int width = image->x1 - image->x0, height = image->y1 - image->y0;
    std::optional<ColorModel> model;
    std::optional<RowProgress> rows;
    const auto put = [&](const opj_image_t& band, int first) {
        const auto fail = [&] {
            progress.Abort();
            return false;
        };
        if (!model) {
            // The first band tells what the whole image is.
            model = ModelOf(band, file_format);
            if (!model || !HasUsableComponents(band, *model, true)) return fail();
            ReportImage(band, *model, params);
            params.Width = width;
            params.Height = height;
            const bool bilevel = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
            if (!AllocateReadTarget(bitmap, width, height, bilevel ? ra1g : ra24RGB)) return fail();
            rows.emplace(progress, height);
        } else if (!HasUsableComponents(band, *model, true)) {
            return fail();
        }
        PutPixels(band, *model, bitmap, first, *rows, progress);
        return !progress.Aborted();
    };
    if (!DecodeBands(decoder, stream, start, file_format, put)) progress.Abort();
}

}  // namespace reelpost::image
