// The preset frames are drawn here, pixel by pixel, and kept encoded as PNG files.

#include "image/io/preset_images.h"

#include <cmath>
#include <mutex>

#include "image/io/image_io.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

std::vector<std::unique_ptr<TRasterPresetImage>>* PresetImages = nullptr;

namespace {

/// How a picture is stored: 24-bit colour, with or without alpha, or a palette, with or without a clear entry.
enum class Storage { kRgba, kRgb, kPaletteWithClear, kPalette };

struct Canvas {
    Canvas(int width, int height, bool with_alpha) : image(width, height, ra24RGB) {
        if (with_alpha) image.GetAlphaChannel()->FillWithValue(0);
    }
    void Set(int x, int y, TRGB color, uint8_t alpha = 255) {
        TRGB* row = reinterpret_cast<TRGB*>(image.RowPointer(y));
        row[x] = color;
        if (TRasterBitmap* channel = image.AlphaChannel()) channel->RowPointer(y)[x] = alpha;
    }
    void Fill(TRect rect, TRGB color, uint8_t alpha = 255) {
        for (int y = rect.Top; y < rect.Bottom; ++y)
            for (int x = rect.Left; x < rect.Right; ++x) Set(x, y, color, alpha);
    }
    TRasterBitmap image;
};

constexpr TRGB Rgb(uint8_t r, uint8_t g, uint8_t b) { return {.B = b, .G = g, .R = r}; }

/// Whether a point lies in a rectangle whose corners are rounded with `radius`.
bool InRounded(int x, int y, TRect rect, int radius) {
    const int cx = std::clamp(x, rect.Left + radius, rect.Right - 1 - radius);
    const int cy = std::clamp(y, rect.Top + radius, rect.Bottom - 1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

/// A white mount with rounded corners, a thin shadow along its edge and a light grey panel in its opening.
TRasterBitmap SlideMount(TRect opening) {
    Canvas canvas(162, 159, true);
    const TRect outline{0, 0, 162, 159};
    for (int y = 0; y < 159; ++y)
        for (int x = 0; x < 162; ++x) {
            if (!InRounded(x, y, outline, 14)) continue;
            const bool edge = !InRounded(x, y, {1, 1, 161, 158}, 13);
            canvas.Set(x, y, edge ? Rgb(190, 190, 190) : Rgb(255, 255, 255), edge ? 160 : 255);
        }
    canvas.Fill({opening.Left - 2, opening.Top - 2, opening.Right + 2, opening.Bottom + 2}, Rgb(200, 200, 200));
    canvas.Fill(opening, Rgb(230, 230, 230));
    return std::move(canvas.image);
}

/// A blue strip with a column of white perforations along each side.
TRasterBitmap FilmStrip(TRect opening) {
    Canvas canvas(112, 100, false);
    canvas.Fill({0, 0, 112, 100}, Rgb(30, 60, 140));
    canvas.Fill(opening, Rgb(10, 20, 50));
    for (int y = 3; y + 6 <= 100; y += 12) {
        canvas.Fill({3, y, 10, y + 6}, Rgb(255, 255, 255));
        canvas.Fill({102, y, 109, y + 6}, Rgb(255, 255, 255));
    }
    return std::move(canvas.image);
}

/// A white page, ruled in pale blue, with the rings of its binding down the left.
TRasterBitmap NotepadPage(TRect opening) {
    Canvas canvas(163, 108, true);
    const TRect page{14, 2, 161, 106};
    canvas.Fill(page, Rgb(120, 120, 120));
    canvas.Fill({page.Left + 1, page.Top + 1, page.Right - 1, page.Bottom - 1}, Rgb(255, 255, 255));
    for (int y = opening.Top + 10; y < opening.Bottom; y += 12)
        canvas.Fill({opening.Left, y, opening.Right, y + 1}, Rgb(170, 200, 235));
    for (int top = 6; top + 8 <= 104; top += 12)
        for (int y = top; y < top + 8; ++y)
            for (int x = 4; x < 24; ++x) {
                const double dx = (x - 14) / 10.0, dy = (y - top - 4) / 4.0;
                const double d = dx * dx + dy * dy;
                if (d <= 1 && d >= 0.45) canvas.Set(x, y, d > 0.8 ? Rgb(90, 90, 90) : Rgb(170, 170, 175));
            }
    return std::move(canvas.image);
}

/// A silver-blue frame whose sides slope in towards a black opening, lit from the top left.
TRasterBitmap PictureFrame(TRect opening) {
    Canvas canvas(150, 150, false);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) {
            const int to_outer = std::min({x, y, 149 - x, 149 - y});
            const bool lit = x + y < 149 ? std::min(x, y) == to_outer : false;
            const bool shaded = !lit && std::max(x, y) == 149 - to_outer;
            const int depth = std::min(to_outer, 16);
            const int level = lit ? 215 - depth * 3 : shaded ? 120 + depth * 3 : 170;
            canvas.Set(x, y, Rgb(uint8_t(level - 20), uint8_t(level - 8), uint8_t(std::min(level + 25, 255))));
        }
    canvas.Fill(opening, Rgb(0, 0, 0));
    return std::move(canvas.image);
}

struct PresetPicture {
    TRasterBitmap (*draw)(TRect opening);
    Storage storage;
    TRect opening;
};

const PresetPicture kPictures[] = {
    {SlideMount, Storage::kRgba, {18, 29, 140, 119}},
    {FilmStrip, Storage::kRgb, {13, 1, 95, 98}},
    {NotepadPage, Storage::kPaletteWithClear, {30, 14, 147, 92}},
    {PictureFrame, Storage::kPalette, {17, 17, 131, 131}},
};

Bytes Encode(TRasterBitmap picture, Storage storage) {
    TImageIO io;
    io.TargetBitmap()->Assign(picture);
    TIOParamsVals& params = io.FormatParams();
    const bool palette = storage == Storage::kPaletteWithClear || storage == Storage::kPalette;
    params.SamplesPerPixel = palette ? 1 : 3;
    params.BitsPerSample = 8;
    params.PNGBackground = Rgb(255, 255, 255);
    params.SetDpiX(96);
    params.SetDpiY(96);
    TMemoryStream stream;
    io.SaveToStream(stream, ioPNG);
    if (io.AbortFlag()) throw Exception("A preset frame could not be encoded");
    return stream.Take();
}

/// The encoded pictures, which the entries point into.
std::vector<Bytes>* encoded = nullptr;
std::mutex presets_lock;

}  // namespace

void BuildPresetImages() {
    const std::lock_guard lock(presets_lock);
    if (PresetImages) return;
    auto pictures = std::make_unique<std::vector<Bytes>>();
    auto list = std::make_unique<std::vector<std::unique_ptr<TRasterPresetImage>>>();
    for (const PresetPicture& picture : kPictures) {
        const Bytes& data = pictures->emplace_back(Encode(picture.draw(picture.opening), picture.storage));
        list->push_back(std::make_unique<TRasterPresetImage>(
            TRasterPresetImage{uint32_t(data.size()), data.data(), ioPNG, picture.opening}));
    }
    encoded = pictures.release();
    PresetImages = list.release();
}

void FreePresetImages() {
    const std::lock_guard lock(presets_lock);
    delete std::exchange(PresetImages, nullptr);
    delete std::exchange(encoded, nullptr);
}

}  // namespace reelpost::image
