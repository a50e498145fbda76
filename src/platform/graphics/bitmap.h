#pragma once

#include <memory>
#include <optional>

#include "platform/base/color.h"
#include "platform/graphics/graphic.h"

namespace reelpost::inline platform {

/// Rows hold palette indexes (most significant bits first), 5-5-5 or 5-6-5 words, or blue, green, red bytes.
enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

/// A device-independent bitmap. Rows are 32-bit aligned and start out zero; reach them through `ScanLine`.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pf32bit);
    TBitmap(const TBitmap& other);
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap other);
    ~TBitmap() override;

    /// Takes a bitmap's content; any other source decides for itself.
    void Assign(const TPersistent& source) override;

    int Width() const override { return content_.width; }
    int Height() const override { return content_.height; }
    TRect Bounds() const { return {0, 0, Width(), Height()}; }
    /// Keeps the pixels that both sizes share. Throws `EOutOfResources`, changing nothing, from 2 GiB up.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    TPixelFormat PixelFormat() const { return content_.format; }
    /// Converts the pixels. A palette format starts with its standard palette.
    void SetPixelFormat(TPixelFormat format);
    int BitCount() const;
    size_t RowLength() const;

    /// Row 0 is the top one. A row outside the bitmap throws `EInvalidOperation`.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;

    /// 2, 16 or 256 colours; none in the other formats. Setting pads with black, or cuts, to that count.
    const std::vector<TColor>& Palette() const { return content_.palette; }
    void SetPalette(std::span<const TColor> colors);
    /// One bit a pixel, 0 black and 1 white.
    bool Monochrome() const;

    /// Whether the fourth byte of `pf32bit` is straight alpha. Otherwise it means nothing, and drawing may change it.
    bool HasAlpha() const { return content_.has_alpha && content_.format == pf32bit; }
    void SetHasAlpha(bool has_alpha) { content_.has_alpha = has_alpha; }

    /// The colour that `Draw` leaves out.
    std::optional<TColor> TransparentColor() const { return content_.transparent_color; }
    void SetTransparentColor(std::optional<TColor> color) { content_.transparent_color = color; }

    /// Pixels per canvas unit. A back buffer stays sharp on a high-density screen when it is that many times
    /// larger and has the screen's scale: its canvas, and blits from it, go on counting in units.
    double Scale() const { return content_.scale; }
    void SetScale(double scale) { content_.scale = scale; }
    /// The size in canvas units.
    TSize LogicalSize() const;

    /// A run of pixels as 0xAARRGGBB, in any format. Writing picks the nearest palette entry.
    void ReadArgb(int x, int y, std::span<uint32_t> pixels) const;
    void WriteArgb(int x, int y, std::span<const uint32_t> pixels);

    TCanvas& Canvas();
    void Draw(TCanvas& canvas, const TRect& rect) const override;

    /// The BMP file format.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

private:
    struct Content {
        int width = 0;
        int height = 0;
        TPixelFormat format = pf32bit;
        Bytes rows;
        std::vector<TColor> palette;
        bool has_alpha = false;
        std::optional<TColor> transparent_color;
        double scale = 1;
    };

    void CheckRun(int x, size_t count) const;

    Content content_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace reelpost::inline platform
