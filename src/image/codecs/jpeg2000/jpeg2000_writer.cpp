#include <bit>

#include "image/codecs/common/row_progress.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/jpeg2000/jpeg2000.h"
#include "image/codecs/jpeg2000/opj_binding.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

using namespace j2k;

constexpr int kMostResolutions = 6;

bool HasVisibleAlpha(const TRasterBitmap& bitmap) {
    const TRasterBitmap* alpha = bitmap.AlphaChannel();
    if (!alpha) return false;
    for (int y = 0; y < alpha->Height(); ++y) {
        const uint8_t* row = alpha->RowPointer(y);
        if (std::any_of(row, row + alpha->Width(), [](uint8_t level) { return level != 255; })) return true;
    }
    return false;
}

Image MakeImage(const TRasterBitmap& bitmap, int components, int precision) {
    std::vector<opj_image_cmptparm_t> settings(components);
    for (opj_image_cmptparm_t& setting : settings) {
        setting = {};
        setting.dx = setting.dy = 1;
        setting.w = bitmap.Width();
        setting.h = bitmap.Height();
        setting.prec = precision;
        setting.sgnd = 0;
    }
    Image image(opj_image_create(components, settings.data(), components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!image) return image;
    image->x1 = bitmap.Width();
    image->y1 = bitmap.Height();
    if (components == 4) image->comps[3].alpha = 1;
    return image;
}

/// Samples of a byte scaled to `precision` bits.
int Scaled(uint8_t level, int maximum) { return level * maximum / 255; }

/// Fills the components row by row; answers false when the caller stopped it.
void FillComponents(const TRasterBitmap& bitmap, opj_image_t& image, bool gray, TProgressRecord& progress) {
    const int maximum = (1 << image.comps[0].prec) - 1;
    const size_t width = bitmap.Width();
    const bool bilevel = bitmap.PixelFormat() == ra1g;
    ColorRows colors(bitmap);
    const TRasterBitmap* alpha = image.numcomps == 4 ? bitmap.AlphaChannel() : nullptr;
    RowProgress rows(progress, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const size_t at = y * width;
        if (bilevel) {
            for (size_t x = 0; x < width; ++x) image.comps[0].data[at + x] = TestBitMSB(bitmap.RowPointer(y), x);
        } else {
            const std::span<const TRGB> row = colors.Row(y);
            if (!gray && maximum == 255) {
                // Eight-bit samples go in as they are.
                OPJ_INT32 *red = image.comps[0].data + at, *green = image.comps[1].data + at,
                          *blue = image.comps[2].data + at;
                for (size_t x = 0; x < width; ++x) red[x] = row[x].R, green[x] = row[x].G, blue[x] = row[x].B;
                if (alpha) {
                    const uint8_t* levels = alpha->RowPointer(y);
                    for (size_t x = 0; x < width; ++x) image.comps[3].data[at + x] = levels[x];
                }
                rows.Step();
                if (progress.Aborted()) return;
                continue;
            }
            for (size_t x = 0; x < width; ++x) {
                if (gray) {
                    image.comps[0].data[at + x] = Scaled(RGBToGray(row[x]), maximum);
                    continue;
                }
                image.comps[0].data[at + x] = Scaled(row[x].R, maximum);
                image.comps[1].data[at + x] = Scaled(row[x].G, maximum);
                image.comps[2].data[at + x] = Scaled(row[x].B, maximum);
                if (alpha) image.comps[3].data[at + x] = Scaled(alpha->RowPointer(y)[x], maximum);
            }
        }
        rows.Step();
        if (progress.Aborted()) return;
    }
}

opj_cparameters_t EncoderSettings(const TRasterBitmap& bitmap, const TIOParamsVals& params) {
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    // OpenJPEG takes a compression ratio; a share of 1 or more is lossless.
    const double rate = params.J2000Rate;
    const bool lossless = !(rate > 0 && rate < 1);
    settings.tcp_rates[0] = lossless ? 0 : 1 / rate;
    settings.irreversible = !lossless;
    // Each level halves the image; the smallest must keep a pixel.
    const int smaller = std::min(bitmap.Width(), bitmap.Height());
    settings.numresolution = std::clamp<int>(std::bit_width(unsigned(smaller)), 1, kMostResolutions);
    if (params.J2000Progression == j2LRCP) settings.prog_order = OPJ_LRCP;
    if (params.J2000Progression == j2RLCP) settings.prog_order = OPJ_RLCP;
    return settings;
}

}  // namespace

void WriteJ2000Stream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                      TJ2000Format format) {
    if (bitmap.HasNoImage()) return progress.Abort();
    if (bitmap.PixelFormat() == ra1g) {
        params.BitsPerSample = 1;
        params.J2000ColorSpace = j2Gray;
    }
    const int precision = params.BitsPerSample;
    if (params.J2000ColorSpace > j2YCbCr || precision < 1 || precision > 16) return progress.Abort();
    const bool gray = params.J2000ColorSpace == j2Gray;
    const int components = gray ? 1 : HasVisibleAlpha(bitmap) ? 4 : 3;
    const Image image = MakeImage(bitmap, components, precision);
    if (!image) return progress.Abort();
    FillComponents(bitmap, *image, gray, progress);

    const Codec codec(opj_create_compress(format == j2FileFormat ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    Silence(codec.get());
    opj_cparameters_t settings = EncoderSettings(bitmap, params);
    bool short_write = false;
    const Stream output = BindStream(stream, /*input=*/false, &short_write);
    const bool set_up = opj_setup_encoder(codec.get(), &settings, image.get());
    if (set_up) UseAllCores(codec.get());
    const bool encoded = set_up && opj_start_compress(codec.get(), image.get(), output.get()) &&
                         opj_encode(codec.get(), output.get()) && opj_end_compress(codec.get(), output.get());
    if (!encoded || short_write) progress.Abort();
}

}  // namespace reelpost::image
