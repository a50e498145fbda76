#include <array>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <numeric>
#include <optional>

#include <thread>

#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/jpeg2000/jpeg2000.h"
#include "image/codecs/jpeg2000/jpeg2000_structure.h"
#include "image/codecs/jpeg2000/opj_binding.h"
#include "image/core/buffer/pixel_memory.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

using namespace j2k;

/// What a picture may cost beside its pixels, and what of the cost of each pixel the library's structure may take: the
/// rest goes to the samples that it decodes and to the image.
constexpr int64_t kFreeBytes = 64 << 20, kBytesPerPixel = 20, kStructureBytesPerPixel = 12;
/// And the time that a pixel may take, and that the library takes for a precinct or code-block on one core.
constexpr double kSecondsPerPixel = 150e-9, kCodingUnitSeconds = 1e-6;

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

/// Grey or colour, each with or without opacity: no image with more components is read.
constexpr uint64_t kMostComponents = 4;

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

/// What the user is told of an image in a colour space that is not read, or nothing for one that is.
std::optional<std::string> UnreadSpace(const opj_image_t& image, bool file_format) {
    switch (image.color_space) {
        case OPJ_CLRSPC_CMYK: return "JPEG 2000 in CMYK";
        case OPJ_CLRSPC_EYCC: return "JPEG 2000 in e-YCC";
        // A file names its space, by number or by profile; one that the library does not know, as Lab, is not read.
        case OPJ_CLRSPC_UNKNOWN:
            if (file_format) return "JPEG 2000 in a colour space other than grey, sRGB and sYCC";
            return std::nullopt;
        default: return std::nullopt;
    }
}

OPJ_UINT32 ColorCount(ColorModel model) { return model == ColorModel::kGray ? 1 : 3; }

/// The component that holds opacity: the one that the file's channel definitions name so, or else the one that
/// follows the colours.
std::optional<OPJ_UINT32> AlphaOf(const opj_image_t& image, ColorModel model) {
    const OPJ_UINT32 colors = ColorCount(model);
    for (OPJ_UINT32 c = colors; c < image.numcomps; ++c) {
        if (image.comps[c].alpha != 0) return c;
    }
    return image.numcomps == colors + 1 ? std::optional(colors) : std::nullopt;
}

bool HasUsableComponents(const opj_image_t& image, ColorModel model, bool decoded) {
    if (image.x1 <= image.x0 || image.y1 <= image.y0) return false;
    const auto usable = [&](const opj_image_comp_t& component) {
        return (!decoded || component.data) && component.dx != 0 && component.dy != 0 && component.prec != 0 &&
               component.prec <= 31;
    };
    for (OPJ_UINT32 c = 0; c < ColorCount(model); ++c) {
        if (!usable(image.comps[c])) return false;
    }
    const std::optional<OPJ_UINT32> alpha = AlphaOf(image, model);
    return !alpha || usable(image.comps[*alpha]);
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
        const int64_t sample = Sample(j, i);
        return widen_ > 0 ? sample << widen_ : sample >> shift_;
    }

    /// The sample over the whole range of a byte, as opacity needs it: the largest is opaque.
    uint8_t Scaled8(int j, int i) const {
        const int64_t sample = Sample(j, i), most = (int64_t{1} << component_.prec) - 1;
        return most == 255 ? sample : (sample * 255 + most / 2) / most;
    }

private:
    /// From 0 up, within the precision.
    int64_t Sample(int j, int i) const {
        int64_t sample = component_.data[size_t(rows_[i]) * component_.w + columns_[j]];
        if (component_.sgnd) sample += int64_t{1} << (component_.prec - 1);
        return std::clamp<int64_t>(sample, 0, (int64_t{1} << component_.prec) - 1);
    }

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
bool IsPlain(const opj_image_t& image, const opj_image_comp_t& component) {
    return component.dx == 1 && component.dy == 1 && component.prec == 8 && !component.sgnd &&
           component.x0 == image.x0 && component.y0 == image.y0 && component.w == image.x1 - image.x0 &&
           component.h == image.y1 - image.y0;
}

bool IsPlainRGB(const opj_image_t& image, ColorModel model, std::optional<OPJ_UINT32> alpha) {
    return model == ColorModel::kRGB && IsPlain(image, image.comps[0]) && IsPlain(image, image.comps[1]) &&
           IsPlain(image, image.comps[2]) && (!alpha || IsPlain(image, image.comps[*alpha]));
}

/// Where a part of the image decoded on its own goes: its first row and column in the image.
struct BandPlace {
    int row = 0, column = 0;
};

/// A row of the image to fill from `column` on with `width` pixels.
uint8_t* TargetRow(TRasterBitmap& bitmap, int y, int column, int width) {
    // Whole rows of a file or platform bitmap need not be read first.
    return column == 0 && width == bitmap.Width() ? bitmap.RowToOverwrite(y) : bitmap.Row<uint8_t>(y);
}

/// Where the opacity of a part comes from and goes to.
struct AlphaPlace {
    std::optional<OPJ_UINT32> component;
    TRasterBitmap* channel = nullptr;
};

void PutPlainRGB(const opj_image_t& band, TRasterBitmap& bitmap, AlphaPlace alpha, BandPlace place) {
    const size_t width = band.x1 - band.x0;
    const int height = band.y1 - band.y0;
    const auto copy_rows = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const size_t at = i * width;
            const OPJ_INT32 *red = band.comps[0].data + at, *green = band.comps[1].data + at,
                            *blue = band.comps[2].data + at;
            uint8_t* row = TargetRow(bitmap, place.row + i, place.column, width) + 3 * size_t(place.column);
            for (size_t j = 0; j < width; ++j) {
                row[3 * j] = uint8_t(std::clamp(blue[j], 0, 255));
                row[3 * j + 1] = uint8_t(std::clamp(green[j], 0, 255));
                row[3 * j + 2] = uint8_t(std::clamp(red[j], 0, 255));
            }
            if (!alpha.component) continue;
            const OPJ_INT32* levels = band.comps[*alpha.component].data + at;
            uint8_t* alphas = TargetRow(*alpha.channel, place.row + i, place.column, width) + place.column;
            for (size_t j = 0; j < width; ++j) alphas[j] = uint8_t(std::clamp(levels[j], 0, 255));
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

void PutAlpha(const opj_image_t& band, AlphaPlace alpha, BandPlace place) {
    const int width = band.x1 - band.x0, height = band.y1 - band.y0;
    const ComponentView view(band, band.comps[*alpha.component]);
    for (int i = 0; i < height; ++i) {
        uint8_t* row = TargetRow(*alpha.channel, place.row + i, place.column, width) + place.column;
        for (int j = 0; j < width; ++j) row[j] = view.Scaled8(j, i);
    }
}

void PutPixels(const opj_image_t& band, ColorModel model, TRasterBitmap& bitmap, AlphaPlace alpha, BandPlace place) {
    const int width = band.x1 - band.x0, height = band.y1 - band.y0;
    if (bitmap.PixelFormat() == ra24RGB && IsPlainRGB(band, model, alpha.component)) {
        PutPlainRGB(band, bitmap, alpha, place);
        return;
    }
    if (alpha.component) PutAlpha(band, alpha, place);
    std::vector<ComponentView> views;
    for (OPJ_UINT32 c = 0; c < ColorCount(model); ++c) views.emplace_back(band, band.comps[c]);
    const YCbCrTables& tables = Tables();
    for (int i = 0; i < height; ++i) {
        if (bitmap.PixelFormat() == ra1g) {
            uint8_t* bits = TargetRow(bitmap, place.row + i, place.column, width);
            for (int j = 0; j < width; ++j) WriteBitMSB(bits, place.column + j, views[0].Top8(j, i) != 0);
        } else {
            TRGB* row = reinterpret_cast<TRGB*>(TargetRow(bitmap, place.row + i, place.column, width)) + place.column;
            for (int j = 0; j < width; ++j) {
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
    }
}

/// The grid of tiles: where the first starts, their size and their count across and down.
struct TileGrid {
    OPJ_UINT32 left = 0, top = 0, width = 0, height = 0, columns = 0, rows = 0;

    bool IsSingle() const { return columns == 1 && rows == 1; }
};

TileGrid TileGridOf(opj_codec_t* codec) {
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info) return {};
    const TileGrid grid{info->tx0, info->ty0, info->tdx, info->tdy, info->tw, info->th};
    opj_destroy_cstr_info(&info);
    return grid;
}

/// The samples of all components.
int64_t SampleCount(const opj_image_t& image) {
    int64_t samples = 0;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) samples += int64_t{image.comps[c].w} * image.comps[c].h;
    return samples;
}

/// The library holds every sample of what it decodes as 32 bits, four times a byte; parts of this many samples keep
/// that small beside the image.
constexpr int64_t kPartSamples = 1 << 20;

/// What the library holds for each sample while it decodes a single tile at once, its own planes and the image's
/// among it, as measured on photographs.
constexpr int64_t kWholeTileBytesPerSample = 6;

/// Whether a single tile may be decoded at once, which is much faster than band by band: when what the library and
/// the image then hold takes at most a quarter of the machine's memory, no more than images may keep in memory, and
/// no more than the picture may cost beside the library's structure.
bool FitsAtOnce(const opj_image_t& image, int64_t structure_bytes) {
    const int64_t samples = SampleCount(image);
    // Colours and opacity, a byte each.
    const int64_t pixels = int64_t{image.x1 - image.x0} * (image.y1 - image.y0), image_bytes = pixels * 4;
    return samples * kWholeTileBytesPerSample + image_bytes + structure_bytes <=
           std::min({GetTotalPhysicalMemory() / 4, DefaultMemoryThreshold(), kFreeBytes + kBytesPerPixel * pixels});
}

/// Whether what the library keeps for the code-blocks of a single tile outweighs its samples, as for code-blocks of
/// a few dozen samples: decoding such a tile band by band would hold the blocks' decoded samples beside all of that,
/// so it is decoded whole, on one core, whose working memory is least.
bool RecordsOutweighSamples(const opj_image_t& image, int64_t structure_bytes) {
    return structure_bytes >= SampleCount(image) * int64_t{sizeof(OPJ_INT32)};
}

/// Gives the heap's free pages back, so that what the library held is not counted twice once the picture is made.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

/// How many rows of a single tile are decoded at a time. Each band starts on a row that every component has, so
/// that subsampled ones repeat as over the whole image.
OPJ_UINT32 BandRows(const opj_image_t& image) {
    constexpr int64_t kBlockRows = 64;
    int64_t step = kBlockRows;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) step = std::lcm(step, int64_t{image.comps[c].dy});
    const int64_t wanted = kPartSamples / std::max<int64_t>(1, image.x1 - image.x0);
    return OPJ_UINT32(std::min<int64_t>(UINT32_MAX / 2, std::max<int64_t>(1, (wanted + step - 1) / step) * step));
}

/// A codec with the stream's headers read, from the image's start.
struct Decoder {
    Codec codec;
    Stream input;
    Image image;
    /// Whether code-blocks are decoded on every core, which only code-blocks and tiles of some size repay.
    bool threads = false;

    bool Open(TStream& stream, int64_t start, bool file_format) {
        stream.SetPosition(start);
        codec.reset(opj_create_decompress(file_format ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        Silence(codec.get());
        opj_dparameters_t settings;
        opj_set_default_decoder_parameters(&settings);
        input = BindStream(stream, /*input=*/true);
        opj_image_t* header = nullptr;
        if (!opj_setup_decoder(codec.get(), &settings)) return false;
        if (threads) UseAllCores(codec.get());
        const bool read = opj_read_header(input.get(), codec.get(), &header);
        image.reset(header);
        return read;
    }

    /// The columns `left` to `right` of the rows `top` to `bottom`, which the image then holds alone.
    bool DecodeArea(OPJ_UINT32 left, OPJ_UINT32 top, OPJ_UINT32 right, OPJ_UINT32 bottom) {
        opj_image_t& area = *image;
        return opj_set_decode_area(codec.get(), &area, left, top, right, bottom) &&
               opj_decode(codec.get(), input.get(), &area) && area.x0 == left && area.y0 == top && area.x1 == right &&
               area.y1 == bottom;
    }

    bool End() { return opj_end_decompress(codec.get(), input.get()); }
};

/// Where the part after `at` starts, in steps of `size` from `origin`, at most `end`.
OPJ_UINT32 NextEdge(OPJ_UINT32 at, OPJ_UINT32 origin, uint64_t size, OPJ_UINT32 end) {
    return OPJ_UINT32(std::min<uint64_t>(end, origin + ((uint64_t{at} - origin) / size + 1) * size));
}

/// Decodes the image part by part, and whole only where the library cannot part it. A single tile is read a band of
/// rows at a time. A grid of tiles is read a few tiles at a time, each part by a codec of its own, since a codec
/// decodes one area of such a grid. `put(part, place)` takes each decoded part; it answers false to stop, having set
/// the abort flag when something failed.
template <typename Put>
bool DecodeParts(Decoder& decoder, TStream& stream, int64_t start, bool file_format, int64_t structure_bytes, Put put) {
    const opj_image_t& whole = *decoder.image;
    const OPJ_UINT32 x0 = whole.x0, y0 = whole.y0, x1 = whole.x1, y1 = whole.y1;
    const TileGrid tiles = TileGridOf(decoder.codec.get());
    const bool single = tiles.IsSingle();
    // Parts that split a subsampled row or column would each lack a sample of the other.
    const auto splits_samples = [&] {
        for (OPJ_UINT32 c = 0; c < whole.numcomps; ++c) {
            const OPJ_UINT32 dx = whole.comps[c].dx, dy = whole.comps[c].dy;
            if (dx == 0 || dy == 0 || tiles.left % dx != 0 || tiles.width % dx != 0 || tiles.top % dy != 0 ||
                tiles.height % dy != 0)
                return true;
        }
        return false;
    };
    // A part is a band of a single tile, else whole rows of tiles, else tiles side by side in a row of them.
    uint64_t part_rows = tiles.height, part_columns = x1;
    const bool records_outweigh = single && RecordsOutweighSamples(whole, structure_bytes);
    if (single) {
        part_rows = records_outweigh || FitsAtOnce(whole, structure_bytes) ? y1 : BandRows(whole);
    } else if (const uint64_t row_samples = uint64_t{tiles.height} * (x1 - x0); row_samples <= kPartSamples) {
        part_rows *= kPartSamples / std::max<uint64_t>(1, row_samples);
    } else {
        part_columns =
            uint64_t{tiles.width} * std::max<uint64_t>(1, kPartSamples / (uint64_t{tiles.width} * tiles.height));
    }
    const OPJ_UINT32 row_origin = single ? 0 : tiles.top, column_origin = single ? 0 : tiles.left;
    const bool one_part =
        NextEdge(y0, row_origin, part_rows, y1) == y1 && NextEdge(x0, column_origin, part_columns, x1) == x1;
    if (part_rows == 0 || part_columns == 0 || one_part || (!single && splits_samples())) {
        if (!opj_decode(decoder.codec.get(), decoder.input.get(), decoder.image.get()) || !decoder.End()) return false;
        // The image is all that is left to read; what the library built to decode it goes before the picture comes.
        decoder.codec.reset();
        decoder.input.reset();
        // Records of a few bytes each would stay resident, freed, beside the picture.
        if (records_outweigh) ReleaseFreedMemory();
        return put(*decoder.image, BandPlace{});
    }
    bool first = true;
    for (OPJ_UINT32 top = y0; top < y1;) {
        const OPJ_UINT32 bottom = NextEdge(top, row_origin, part_rows, y1);
        for (OPJ_UINT32 left = x0; left < x1;) {
            const OPJ_UINT32 right = NextEdge(left, column_origin, part_columns, x1);
            if ((!single && !std::exchange(first, false) && !decoder.Open(stream, start, file_format)) ||
                !decoder.DecodeArea(left, top, right, bottom))
                return false;
            if (!put(*decoder.image, BandPlace{int(top - y0), int(left - x0)})) return true;
            if (!single && !decoder.End()) return false;
            left = right;
        }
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

/// `size` bytes from `at` as one big-endian number; nothing where the stream ends before them.
std::optional<uint64_t> BigEndianAt(TStream& stream, int64_t at, size_t size) {
    uint8_t bytes[8];
    if (stream.Seek(at, soBeginning) != at || stream.Read(bytes, size) != size) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

constexpr uint64_t kCodeStreamBox = 0x6A703263;  // "jp2c"
constexpr uint64_t kStartOfTilePart = 0xFF90, kStartOfData = 0xFF93, kEndOfCodeStream = 0xFFD9;

/// Where the code stream of a file lies: its box's content.
struct CodeStreamBox {
    int64_t start = 0, end = 0;
};

/// The file's first code stream box, found by stepping over the boxes before it as the library does. The library
/// reads a code stream from the end of that box's header whatever its length says, so a length of 0, one that runs
/// past the stream, an XL length of any value, or one too short for the header itself all mean "to the end of the
/// stream". A box before it whose length the library could not step over as this does hides where the library would
/// look next: nothing then, as where there is no code stream box.
std::optional<CodeStreamBox> FindCodeStreamBox(TStream& stream, int64_t start, int64_t size) {
    for (int64_t at = start; at < size;) {
        const std::optional<uint64_t> length = BigEndianAt(stream, at, 4), type = BigEndianAt(stream, at + 4, 4);
        if (!length || !type) return std::nullopt;
        uint64_t box_length = *length;
        int64_t header_length = 8;
        if (box_length == 1) {
            const std::optional<uint64_t> large = BigEndianAt(stream, at + 8, 8);
            if (!large) return std::nullopt;
            box_length = *large;
            header_length = 16;
        }
        const bool fits = box_length >= uint64_t(header_length) && box_length <= uint64_t(size - at);
        if (*type == kCodeStreamBox) return CodeStreamBox{at + header_length, fits ? at + int64_t(box_length) : size};
        if (!fits) return std::nullopt;
        at += int64_t(box_length);
    }
    return std::nullopt;
}

constexpr uint64_t kHeaderBox = 0x6A703268, kPaletteBox = 0x70636C72;  // "jp2h", "pclr"

/// Calls `visit(type, content, end)` for each box from `at` up to `end`, as far as their lengths can be stepped over.
template <typename Visit>
void ForEachBox(TStream& stream, int64_t at, int64_t end, Visit visit) {
    while (at < end) {
        const std::optional<uint64_t> length = BigEndianAt(stream, at, 4), type = BigEndianAt(stream, at + 4, 4);
        if (!length || !type) return;
        uint64_t box_length = *length;
        int64_t header_length = 8;
        if (box_length == 1) {
            const std::optional<uint64_t> large = BigEndianAt(stream, at + 8, 8);
            if (!large) return;
            box_length = *large;
            header_length = 16;
        }
        if (box_length < uint64_t(header_length) || box_length > uint64_t(end - at)) return;
        visit(*type, at + header_length, at + int64_t(box_length));
        at += int64_t(box_length);
    }
}

/// Whether a palette before the code stream maps to more components than an image may have. The library makes a
/// component of the whole image's size for each column, and reads a palette in the image header box or, once it has
/// read that box, beside it.
bool HasTooManyPaletteColumns(TStream& stream, int64_t start, int64_t code_start) {
    bool too_many = false;
    const auto check = [&](uint64_t type, int64_t content, int64_t) {
        // After the number of entries.
        if (type == kPaletteBox) too_many |= BigEndianAt(stream, content + 2, 1).value_or(0) > kMostComponents;
    };
    ForEachBox(stream, start, code_start, [&](uint64_t type, int64_t content, int64_t end) {
        check(type, content, end);
        if (type == kHeaderBox) ForEachBox(stream, content, end, check);
    });
    return too_many;
}

std::optional<int64_t> FileEnd(TStream& stream, int64_t start, int64_t size) {
    const std::optional<CodeStreamBox> box = FindCodeStreamBox(stream, start, size);
    return box ? std::optional(box->end) : std::nullopt;
}

/// Marker segments from `at` up to the first of `stop`, where the answer is; nothing where one is not a marker.
std::optional<int64_t> SkipSegments(TStream& stream, int64_t at, uint64_t stop) {
    for (;;) {
        const std::optional<uint64_t> marker = BigEndianAt(stream, at, 2);
        if (!marker || *marker >> 8 != 0xFF) return std::nullopt;
        if (*marker == stop) return at;
        const std::optional<uint64_t> length = BigEndianAt(stream, at + 2, 2);
        if (!length || *length < 2) return std::nullopt;
        at += 2 + int64_t(*length);
    }
}

/// A last tile-part of unknown length runs to the end marker, which coded data never holds: after an 0xFF byte it
/// has one below 0x90. Without that marker it runs to the end of the stream.
int64_t EndMarkerAfter(TStream& stream, int64_t at, int64_t size) {
    stream.SetPosition(at);
    std::array<uint8_t, 1 << 16> chunk;
    bool after_ff = false;
    for (int64_t position = at; position < size;) {
        const size_t got = stream.Read(chunk.data(), std::min<int64_t>(chunk.size(), size - position));
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) {
            if (after_ff && chunk[i] == (kEndOfCodeStream & 0xFF)) return position + int64_t(i) + 1;
            after_ff = chunk[i] == 0xFF;
        }
        position += int64_t(got);
    }
    return size;
}

/// A bare code stream ends with its end marker, after the tile-parts that their own headers measure.
std::optional<int64_t> CodeStreamEnd(TStream& stream, int64_t start, int64_t size) {
    // The main header, from the size segment on.
    std::optional<int64_t> at = SkipSegments(stream, start + 2, kStartOfTilePart);
    while (at && *at < size) {
        const std::optional<uint64_t> marker = BigEndianAt(stream, *at, 2);
        if (marker == kEndOfCodeStream) return *at + 2;
        const std::optional<uint64_t> header_length = BigEndianAt(stream, *at + 2, 2),
                                      length = BigEndianAt(stream, *at + 6, 4);
        if (marker != kStartOfTilePart || header_length != 10 || !length) return std::nullopt;
        if (*length == 0) {
            const std::optional<int64_t> data = SkipSegments(stream, *at + 12, kStartOfData);
            return data ? std::optional(EndMarkerAfter(stream, *data + 2, size)) : std::nullopt;
        }
        if (*length < 14 || *length > uint64_t(size - *at)) return std::nullopt;
        *at += int64_t(*length);
    }
    return at;
}

/// Where the image that starts at `start` ends, found from the lengths that it gives; nothing where they are
/// damaged.
std::optional<int64_t> ImageEnd(TStream& stream, int64_t start, bool file_format) {
    const int64_t size = stream.Size();
    return file_format ? FileEnd(stream, start, size) : CodeStreamEnd(stream, start, size);
}

/// A tile-part takes at least its start marker segment and the marker before its data.
constexpr int64_t kLeastTilePartBytes = 14;
/// The library sets up some ten kilobytes for each tile as it reads the header, what a small image takes. Beyond
/// this many tiles, each must come with bytes enough to be worth that: a tile of a picture takes hundreds at least.
constexpr uint64_t kTilesAtAnyRate = 4096;
constexpr int64_t kLeastBytesPerTile = 256;
constexpr uint64_t kStartOfCodeStream = 0xFF4F, kImageAndTileSize = 0xFF51;

/// Where the code stream that the library would read lies; nothing in a file that has none.
std::optional<CodeStreamBox> CodeStreamOf(TStream& stream, int64_t start, bool file_format) {
    const int64_t size = stream.Size();
    return file_format ? FindCodeStreamBox(stream, start, size) : CodeStreamBox{start, size};
}

/// Whether the header is worth reading: the code stream that the library would read begins with its size segment,
/// which declares no more components than an image may have (nor does a palette of a file map to more), and the
/// code stream has room for a tile-part of each tile. The library sets up every component of every tile as it reads
/// the header, a few kilobytes each, and a hundred bytes may declare tens of thousands of tiles. A stream whose size
/// segment cannot be read or found is refused, as the library would refuse it, since then the library would judge the
/// stream alone. Beyond a few thousand tiles, one that takes too few bytes to be worth its cost is refused too.
std::optional<TReadRefusal> HeaderRefusal(TStream& stream, int64_t start, bool file_format, const CodeStreamBox& code) {
    if (file_format && HasTooManyPaletteColumns(stream, start, code.start)) return rrUnsupported;
    if (BigEndianAt(stream, code.start, 2) != kStartOfCodeStream ||
        BigEndianAt(stream, code.start + 2, 2) != kImageAndTileSize)
        return rrDamaged;
    // After the segment's marker and length and the capabilities: the image's far corner and origin, the tiles'
    // size and origin, and the number of components.
    std::array<uint64_t, 8> fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::optional<uint64_t> field = BigEndianAt(stream, code.start + 8 + 4 * int64_t(i), 4);
        if (!field) return rrDamaged;
        fields[i] = *field;
    }
    const std::optional<uint64_t> components = BigEndianAt(stream, code.start + 40, 2);
    if (!components || *components == 0) return rrDamaged;
    const auto [right, bottom, left, top, tile_width, tile_height, tiles_left, tiles_top] = fields;
    if (tile_width == 0 || tile_height == 0 || right <= tiles_left || bottom <= tiles_top) return rrDamaged;
    const uint64_t across = (right - tiles_left + tile_width - 1) / tile_width,
                   down = (bottom - tiles_top + tile_height - 1) / tile_height, tiles = across * down;
    const uint64_t bytes = std::max<int64_t>(0, code.end - code.start);
    if (tiles > bytes / kLeastTilePartBytes) return rrDamaged;
    if (tiles > kTilesAtAnyRate && tiles > bytes / kLeastBytesPerTile) return rrTooManyTiles;
    if (*components > kMostComponents) return rrUnsupported;
    return std::nullopt;
}

constexpr uint64_t kCodingStyle = 0xFF52, kComponentCodingStyle = 0xFF53;

/// Calls `visit(marker, content)` for each coding style segment of a header from `at` up to the first `stop`.
template <typename Visit>
void ForEachStyleSegment(TStream& stream, int64_t at, int64_t end, uint64_t stop, Visit visit) {
    while (at < end) {
        const std::optional<uint64_t> marker = BigEndianAt(stream, at, 2), length = BigEndianAt(stream, at + 2, 2);
        if (!marker || *marker == stop || *marker >> 8 != 0xFF || !length || *length < 2) return;
        if (*marker == kCodingStyle || *marker == kComponentCodingStyle) {
            Bytes content(*length - 2);
            stream.SetPosition(at + 4);
            content.resize(stream.Read(content.data(), content.size()));
            visit(*marker, ByteSpan(content));
        }
        at += 2 + int64_t(*length);
    }
}

/// The coding style of each component as the main header gives it: the default, or the component's own.
std::vector<CodingStyle> MainStyles(TStream& stream, const CodeStreamBox& code, OPJ_UINT32 components) {
    const PositionRestorer restorer(stream);
    const int component_field = components < 257 ? 1 : 2;
    std::vector<CodingStyle> styles(components);
    std::vector<bool> own(components);
    ForEachStyleSegment(stream, code.start + 2, code.end, kStartOfTilePart, [&](uint64_t marker, ByteSpan content) {
        const std::optional<CodingStyle> style =
            ParseCodingStyle(content, marker == kCodingStyle ? 0 : component_field);
        if (!style) return;
        if (marker == kCodingStyle) {
            for (OPJ_UINT32 c = 0; c < components; ++c)
                if (!own[c]) styles[c] = *style;
            return;
        }
        const size_t c = component_field == 1 ? content[0] : size_t(content[0]) << 8 | content[1];
        if (c >= components) return;
        styles[c] = *style;
        own[c] = true;
    });
    return styles;
}

/// The coding styles that the tile-part headers of the code stream give, where they change those of the main header.
std::vector<CodingStyle> TilePartStyles(TStream& stream, const CodeStreamBox& code, int component_field) {
    // The library goes on reading from where it stopped.
    const PositionRestorer restorer(stream);
    std::vector<CodingStyle> styles;
    std::optional<int64_t> at = SkipSegments(stream, code.start + 2, kStartOfTilePart);
    while (at && *at < code.end && BigEndianAt(stream, *at, 2) == kStartOfTilePart) {
        const std::optional<uint64_t> length = BigEndianAt(stream, *at + 6, 4);
        ForEachStyleSegment(stream, *at + 12, code.end, kStartOfData, [&](uint64_t marker, ByteSpan content) {
            const std::optional<CodingStyle> style =
                ParseCodingStyle(content, marker == kCodingStyle ? 0 : component_field);
            if (style) styles.push_back(*style);
        });
        if (!length || *length < 14) break;
        *at += int64_t(*length);
    }
    return styles;
}

/// What the library builds for the tiles, each counted at the size of a whole tile and in the finest of the styles
/// that any tile-part may give, and whether that repays decoding on every core.
struct Structure {
    /// Of all tiles, which take their time in turn, and of the largest, which the library holds alone.
    uint64_t units = 0, tile_units = 0;
    /// Each takes a packet of a byte at least in every layer of a whole code stream.
    uint64_t precincts = 0;
    bool worth_threads = false;
};

Structure StructureOf(opj_codec_t* codec, const opj_image_t& image, TStream& stream, const CodeStreamBox& code) {
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info) {
        if (info) opj_destroy_cstr_info(&info);
        return {UINT64_MAX, UINT64_MAX, UINT64_MAX, false};
    }
    // The library's account of the precincts' sizes is not to be trusted beyond the lowest resolution.
    const std::vector<CodingStyle> main_styles = MainStyles(stream, code, image.numcomps);
    const std::vector<CodingStyle> tile_styles = TilePartStyles(stream, code, image.numcomps < 257 ? 1 : 2);
    const uint64_t tiles = uint64_t{info->tw} * info->th;
    const uint64_t tile_width = std::min<uint64_t>(info->tdx, image.x1 - image.x0),
                   tile_height = std::min<uint64_t>(info->tdy, image.y1 - image.y0);
    Structure structure{.worth_threads = tile_width * tile_height >= (1 << 16)};
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const OPJ_UINT32 dx = std::max<OPJ_UINT32>(1, image.comps[c].dx),
                         dy = std::max<OPJ_UINT32>(1, image.comps[c].dy);
        const uint64_t width = (tile_width + dx - 1) / dx, height = (tile_height + dy - 1) / dy;
        const CodingStyle& main = main_styles[c];
        CodingUnits units = CodingUnitsOf(width, height, main);
        int finest_block = main.block_width + main.block_height;
        for (const CodingStyle& style : tile_styles) {
            const CodingUnits finer = CodingUnitsOf(width, height, style);
            if (finer.Total() > units.Total()) units = finer;
            finest_block = std::min(finest_block, style.block_width + style.block_height);
        }
        // Beyond any count that could matter, without overflow.
        constexpr uint64_t kMostCounted = uint64_t{1} << 62;
        structure.tile_units = std::min(kMostCounted, structure.tile_units + units.Total());
        structure.units =
            std::min(kMostCounted, structure.units + std::min(kMostCounted / tiles, units.Total()) * tiles);
        structure.precincts =
            std::min(kMostCounted, structure.precincts + std::min(kMostCounted / tiles, units.precincts) * tiles);
        // Code-blocks of fewer samples than this take longer to hand to a core than to decode.
        if (finest_block < 6) structure.worth_threads = false;
    }
    opj_destroy_cstr_info(&info);
    return structure;
}

/// Puts the stream at the image's end, where that is known, and otherwise leaves it where the library stopped.
void StopAtImageEnd(TStream& stream, int64_t start, bool file_format) {
    const int64_t stopped = stream.Position();
    stream.SetPosition(ImageEnd(stream, start, file_format).value_or(stopped));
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
    const auto refuse = [&](TReadRefusal reason) {
        params.ReadRefusal = reason;
        progress.Abort();
    };
    const bool file_format = IsJP2Stream(stream);
    if (!file_format && !IsJ2KStream(stream)) return progress.Abort();
    const int64_t start = stream.Position();
    const std::optional<CodeStreamBox> code = CodeStreamOf(stream, start, file_format);
    if (!code) return refuse(rrDamaged);
    if (const std::optional<TReadRefusal> refusal = HeaderRefusal(stream, start, file_format, *code)) {
        if (*refusal == rrUnsupported) RefuseUnsupported(params, "JPEG 2000 of more than four components");
        return refuse(*refusal);
    }
    Decoder decoder;
    if (!decoder.Open(stream, start, file_format)) return refuse(rrDamaged);
    const opj_image_t* image = decoder.image.get();
    const auto refuse_space = [&](const opj_image_t& part) {
        const std::optional<std::string> space = UnreadSpace(part, file_format);
        if (space) RefuseUnsupported(params, *space);
        return space.has_value();
    };
    if (!params_only && refuse_space(*image)) return progress.Abort();
    // A file's colour space, and the colours of a palette, are known only once the image is decoded.
    const std::optional<ColorModel> counted = ModelByCount(*image);
    if (!counted || !HasUsableComponents(*image, *counted, false)) return refuse(rrDamaged);
    if (params_only) {
        ReportImage(*image, *counted, params);
        return StopAtImageEnd(stream, start, file_format);
    }
    const int width = image->x1 - image->x0, height = image->y1 - image->y0;
    const int64_t pixels = int64_t{width} * height;
    // The library allocates for the size and the structure that the header declares as soon as it decodes, and a few
    // bytes may declare billions of pixels, or millions of code-blocks: a plain area takes next to nothing at any
    // size. What it builds for the structure must leave room for the samples within what the picture may cost.
    if (!IsPlausibleSize(width, height, kMostReadPixels)) {
        ReportImage(*image, *counted, params);
        return refuse(rrTooLarge);
    }
    const Structure structure = StructureOf(decoder.codec.get(), *image, stream, *code);
    if (structure.precincts > uint64_t(std::max<int64_t>(0, code->end - code->start))) {
        ReportImage(*image, *counted, params);
        params.Width = width;
        params.Height = height;
        return refuse(rrTooLargeForFile);
    }
    const bool too_many_units =
        structure.tile_units > uint64_t((kFreeBytes + kStructureBytesPerPixel * pixels) / kBytesPerCodingUnit) ||
        double(structure.units) * kCodingUnitSeconds > 1 + kSecondsPerPixel * double(pixels);
    if (too_many_units) {
        ReportImage(*image, *counted, params);
        params.Width = width;
        params.Height = height;
        return refuse(rrTooManyCodeBlocks);
    }
    const int64_t structure_bytes = int64_t(structure.tile_units) * kBytesPerCodingUnit;
    const bool records_outweigh =
        TileGridOf(decoder.codec.get()).IsSingle() && RecordsOutweighSamples(*image, structure_bytes);
    if (structure.worth_threads && !records_outweigh) {
        decoder.threads = true;
        if (!decoder.Open(stream, start, file_format)) return refuse(rrDamaged);
        image = decoder.image.get();
    }
    const OPJ_UINT32 image_right = image->x1;
    std::optional<ColorModel> model;
    AlphaPlace alpha;
    std::optional<RowProgress> rows;
    const auto put = [&](const opj_image_t& part, BandPlace place) {
        const auto fail = [&](TReadRefusal reason) {
            refuse(reason);
            return false;
        };
        if (!model) {
            // The first part tells what the whole image is.
            model = ModelOf(part, file_format);
            if (!model && refuse_space(part)) return fail(rrUnsupported);
            if (!model || !HasUsableComponents(part, *model, true)) return fail(rrDamaged);
            ReportImage(part, *model, params);
            params.Width = width;
            params.Height = height;
            const bool bilevel = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
            if (!AllocateReadTarget(bitmap, width, height, bilevel ? ra1g : ra24RGB, params))
                return fail(params.ReadRefusal);
            alpha.component = AlphaOf(part, *model);
            if (alpha.component) {
                alpha.channel = bitmap.GetAlphaChannel();
                if (!alpha.channel) return fail(rrOutOfMemory);
                alpha.channel->Full = false;
            }
            rows.emplace(progress, height);
        } else if (!HasUsableComponents(part, *model, true) || AlphaOf(part, *model) != alpha.component) {
            return fail(rrDamaged);
        }
        PutPixels(part, *model, bitmap, alpha, place);
        // A row is done with the part at its right end.
        if (part.x1 == image_right) rows->Reach(place.row + int(part.y1 - part.y0));
        return !progress.Aborted();
    };
    if (!DecodeParts(decoder, stream, start, file_format, structure_bytes, put)) {
        if (params.ReadRefusal == rrUnknown) params.ReadRefusal = rrDamaged;
        return progress.Abort();
    }
    if (!progress.Aborted()) StopAtImageEnd(stream, start, file_format);
}

}  // namespace reelpost::image
