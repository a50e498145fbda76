#include <QPainter>

#include "picture/png_chunks.h"
#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "picture/png_picture.h"
#include "picture/png_samples.h"
#include "platform/base/rounding.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::picture {

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

uint32_t ToArgb(TColor color) { return kOpaque | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color); }

int SampleAt(const uint8_t* row, int x, int bits) {
    return row[size_t(x) * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
}

/// Blends one channel as the picture always has: the result rounds up a little, so that 255 over 0 stays 255.
inline uint8_t Blend(int source, int alpha, int target) { return (source * alpha + (255 - alpha) * target + 255) >> 8; }

uint32_t BlendPixel(uint32_t source, int alpha, uint32_t target) {
    return kOpaque | Blend(source >> 16 & 0xFF, alpha, target >> 16 & 0xFF) << 16 |
           Blend(source >> 8 & 0xFF, alpha, target >> 8 & 0xFF) << 8 | Blend(source & 0xFF, alpha, target & 0xFF);
}

/// Draws an image of the picture's size, or of the rectangle's, into `rect` by repeating or dropping pixels.
/// A rectangle given right to left or bottom to top mirrors it.
void PaintImage(TCanvas& canvas, const TRect& rect, QImage image, QPainter::CompositionMode mode) {
    image = image.mirrored(rect.Right < rect.Left, rect.Bottom < rect.Top);
    const TRect target = rect.Normalized();
    canvas.Paint(target, [&](QPainter& painter) {
        painter.setCompositionMode(mode);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(ToQRect(target)), image);
    });
}

/// The colour and alpha of each pixel of a picture that blends.
struct AlphaSource {
    explicit AlphaSource(const TChunkIHDR& header, const TChunktRNS* transparency)
        : header(header), transparency(transparency), bits(header.DibBitCount()) {}

    /// The colour as 0xFFRRGGBB, the alpha, and whether a full alpha copies the colour instead of blending it.
    struct Pixel {
        uint32_t argb;
        int alpha;
        bool shortcut;
    };

    Pixel At(int x, int y) const {
        const uint8_t* row = header.DibRow(y);
        if (bits == 24) {
            const uint8_t* p = row + 3 * x;
            return {kOpaque | p[2] << 16 | p[1] << 8 | p[0], header.AlphaRow(y)[x], true};
        }
        if (header.ColorType == ctGreyAlpha) {
            const uint8_t level = row[x];
            return {kOpaque | level * 0x010101u, header.AlphaRow(y)[x], false};
        }
        const int sample = SampleAt(row, x, bits);
        return {ToArgb(header.ColorTable[sample]), transparency ? transparency->AlphaValues[sample] : 255, false};
    }

    const TChunkIHDR& header;
    const TChunktRNS* transparency;
    int bits;
};

}  // namespace

void TPNGPicture::Draw(TCanvas& canvas, const TRect& rect) const {
    if (Empty() || !HasHeader() || Width() == 0 || Height() == 0) return;
    switch (TransparencyKind()) {
        case tkColorKey: return DrawColourKeyed(canvas, rect);
        case tkAlpha: return DrawBlended(canvas, rect);
        default: PaintImage(canvas, rect, ToQImage(HeaderChunk().Image), QPainter::CompositionMode_Source);
    }
}

namespace {

/// Decides pixel by pixel what the colour key leaves out.
class KeyTest {
public:
    explicit KeyTest(const TPNGPicture& picture)
        : picture_(picture),
          header_(picture.HeaderChunk()),
          transparency_(picture.ChunkList.FindChunk<TChunktRNS>()),
          bits_(header_.DibBitCount()),
          index_(transparency_ ? transparency_->KeyIndex() : std::nullopt),
          colour_(ColorToRGB(picture.TransparentColour())) {}

    bool operator()(int x, int y) const {
        if (!transparency_) return false;
        // The levels that the image shows may join samples that the file tells apart.
        if (const uint8_t* read = UnchangedFileSamples(header_, picture_.GammaLookup, x, y))
            return transparency_->HoldsKey(read);
        const uint8_t* row = header_.DibRow(y);
        if (bits_ <= 8) return index_ && SampleAt(row, x, bits_) == *index_;
        const uint8_t* pixel = row + 3 * size_t(x);
        return RGB(pixel[2], pixel[1], pixel[0]) == colour_;
    }

private:
    const TPNGPicture& picture_;
    const TChunkIHDR& header_;
    const TChunktRNS* transparency_;
    const int bits_;
    // Palette and grey images leave out the sample, not its colour: another entry may hold the same colour.
    const std::optional<int> index_;
    const TColor colour_;
};

}  // namespace

bool TPNGPicture::IsKeyedOut(int x, int y) const {
    if (TransparencyKind() != tkColorKey || x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    return KeyTest(*this)(x, y);
}

void TPNGPicture::DrawColourKeyed(TCanvas& canvas, const TRect& rect) const {
    QImage image = ToQImage(HeaderChunk().Image);
    image.reinterpretAsFormat(QImage::Format_ARGB32);
    const KeyTest keyed_out(*this);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixels = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (keyed_out(x, y)) pixels[x] = 0;
        }
    }
    PaintImage(canvas, rect, image, QPainter::CompositionMode_SourceOver);
}

void TPNGPicture::DrawBlended(TCanvas& canvas, const TRect& rect) const {
    if (rect.Left == rect.Right || rect.Top == rect.Bottom) return;
    const TRect target = rect.Normalized();
    const int w = target.Width(), h = target.Height();
    const TChunkIHDR& header = HeaderChunk();
    const int width = header.Width, height = header.Height;
    QImage buffer(w, h, QImage::Format_ARGB32);
    if (buffer.isNull()) throw EPNGOutMemory();

    // The background can be read where the canvas lies on a bitmap pixel for pixel; elsewhere the painter blends.
    TBitmap* surface = canvas.Bitmap();
    const bool readable = surface != nullptr && canvas.Scale() == 1;
    const TPoint origin{target.Left - canvas.WindowOrigin.X, target.Top - canvas.WindowOrigin.Y};
    const TRect visible = readable ? TRect::At(origin, {w, h}).Intersected(surface->Bounds()) : TRect();

    const bool stretching = w != width || h != height;
    const double fx = double(w) / width, fy = double(h) / height;
    const AlphaSource source(header, ChunkList.FindChunk<TChunktRNS>());
    std::vector<uint32_t> background(w);
    for (int y = 0; y < h; ++y) {
        auto* pixels = reinterpret_cast<uint32_t*>(buffer.scanLine(y));
        std::fill(background.begin(), background.end(), kOpaque);
        const int surface_y = origin.Y + y;
        if (readable && surface_y >= visible.Top && surface_y < visible.Bottom && !visible.IsEmpty()) {
            surface->ReadArgb(visible.Left, surface_y,
                              std::span(background).subspan(visible.Left - origin.X, visible.Width()));
        }
        const int sy = stretching ? std::min(Trunc(y / fy), height - 1) : y;
        for (int x = 0; x < w; ++x) {
            const int sx = stretching ? std::min(Trunc(x / fx), width - 1) : x;
            const AlphaSource::Pixel pixel = source.At(sx, sy);
            if (!readable) {
                pixels[x] = (pixel.argb & 0xFFFFFF) | uint32_t(pixel.alpha) << 24;
            } else if (pixel.shortcut && pixel.alpha == 0) {
                pixels[x] = background[x] | kOpaque;
            } else if (pixel.shortcut && pixel.alpha == 255) {
                pixels[x] = pixel.argb;
            } else {
                pixels[x] = BlendPixel(pixel.argb, pixel.alpha, background[x]);
            }
        }
    }
    canvas.Paint(target, [&](QPainter& painter) {
        painter.setCompositionMode(readable ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(ToQRect(target)), buffer);
    });
}

}  // namespace reelpost::picture
