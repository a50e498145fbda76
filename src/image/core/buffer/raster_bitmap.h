#pragma once

#include <array>
#include <utility>

#include "image/core/buffer/file_rows.h"
#include "image/core/buffer/pixel_memory.h"
#include "image/core/buffer/raster_base_bitmap.h"
#include "image/core/drawing/draw_options.h"

namespace reelpost::image {

class TRasterDibbitmap;
class TRasterMask;

enum TRasterLocation : uint8_t {
    raMemory,   ///< One block, the bottom row first.
    raFile,     ///< A temporary file. A row's address holds only until another row is asked for.
    raTBitmap,  ///< A platform bitmap, which a canvas can draw on. It holds `ra1g`, 8-bit, `ra24RGB` and `ra32RGB`.
};

enum TBilevelMethod : uint8_t { bmOrderedDither, bmThreshold };
enum TRasterHAlign { rhLeft, rhCenter, rhRight };
enum TRasterVAlign { rvTop, rvCenter, rvBottom };

/// From `MemoryThresholdOverride`, or else most of the machine's memory.
int64_t DefaultMemoryThreshold();

/// What drawing does to an image's values on their way to the screen.
struct DisplaySettings {
    /// The range of a grey image that is spread from black to white. Equal values switch it off.
    double DisplayMin = 0;
    double DisplayMax = 0;
    /// Added to red, green and blue with `AdjustEnabled`, a contrast or a blend operation. The last is only stored.
    std::array<int, 4> ChannelOffsets{};
    bool AdjustEnabled = false;
    int Contrast = 0;

    bool operator==(const DisplaySettings&) const = default;
};

/// How an image stores and converts its pixels.
struct StorageSettings {
    /// Each allocation puts larger images in a temporary file, and smaller ones in memory.
    int64_t MemoryThreshold = DefaultMemoryThreshold();
    TRasterAllocator Allocator = alcHeapOrGlobal;
    /// For conversions to `ra1g` and `ra8p`.
    TBilevelMethod BilevelMethod = bmThreshold;
    int PaletteColors = 256;
};

/// The image buffer of the whole library: pixels in one of three locations, a palette and an alpha channel.
///
/// New pixels, padding and palettes are zero. Except for `Allocate`, an operation that cannot get its storage throws
/// `EOutOfResources` and leaves the image as it was. One thread at a time may use an image, also a const one.
class TRasterBitmap final : public TRasterBaseBitmap, public DisplaySettings, public StorageSettings {
public:
    TRasterBitmap();
    /// A width or height below 1 gives an empty image.
    TRasterBitmap(int width, int height, TRasterPixelFormat format);
    /// A copy with all the settings. It is never held in a platform bitmap.
    explicit TRasterBitmap(const TRasterBitmap& other);
    TRasterBitmap(TRasterBitmap&& other) noexcept;
    TRasterBitmap& operator=(TRasterBitmap&& other) noexcept;
    ~TRasterBitmap() override;

    /// An opaque alpha channel.
    static std::unique_ptr<TRasterBitmap> CreateAlpha(int width, int height, TRasterLocation location);

    // Shape. An image in a platform bitmap follows whatever is done to that bitmap.

    int Width() const override { return content_.bitmap ? content_.bitmap->Width() : content_.width; }
    int Height() const override { return content_.bitmap ? content_.bitmap->Height() : content_.height; }
    TSize Size() const { return {Width(), Height()}; }
    TRect Bounds() const { return {0, 0, Width(), Height()}; }
    TRasterPixelFormat PixelFormat() const override { return content_.bitmap ? PlatformFormat() : content_.format; }
    int BitCount() const override { return BitCountOf(PixelFormat()); }
    int ChannelCount() const { return ChannelCountOf(PixelFormat()); }
    int RowLength() const override;
    bool HasNoImage() const { return Width() == 0 || Height() == 0 || PixelFormat() == raNone; }

    /// These keep the top left pixels, the palette and the alpha channel.
    void SetSize(int width, int height) { ResizeCanvas({width, height}, {}, std::nullopt); }
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    /// Places the old pixels in a new size; the rest is filled as by `FillRegion`.
    void ResizeCanvas(int width, int height, double value, int alpha, TRasterHAlign horizontal, TRasterVAlign vertical);

    /// In bits: 8, 16 or a multiple of 32. Only an image in memory changes it.
    int RowAlignment() const { return content_.alignment; }
    void SetRowAlignment(int bits);
    static constexpr bool IsRowAlignment(int bits) { return bits == 8 || bits == 16 || (bits > 0 && bits % 32 == 0); }

    // Storage.

    /// Keeps everything when size and format are those of the last call and nothing was assigned since. Otherwise
    /// the image starts anew without an alpha channel. Never throws: after a failure the image is empty.
    [[nodiscard]] bool Allocate(int width, int height, TRasterPixelFormat format) override;
    /// Always starts anew, and throws where `Allocate` fails for a size above zero.
    void Reallocate(int width, int height, TRasterPixelFormat format);
    /// Leaves the image empty, with its format, location and settings.
    void ReleaseStorage(bool free_alpha = true);

    TRasterLocation Location() const { return content_.location; }
    /// `MemoryThreshold` has the last word between memory and file. In a platform bitmap `ra16g` becomes `ra8g`; the
    /// other formats that it cannot hold throw `EInvalidOperation`.
    void SetLocation(TRasterLocation location);
    /// These move the image to `raTBitmap`.
    TBitmap& GetPlatformBitmap();
    TCanvas& GetPlatformCanvas() { return GetPlatformBitmap().Canvas(); }

    /// Works directly on something that the caller keeps alive; null gives an empty image. Only without `free_first`
    /// does the alpha channel stay. A 4-, 15- or 16-bit bitmap is converted to 24 bits.
    void WrapPlatformBitmap(TBitmap* bitmap, bool free_first = true);
    /// `data` is 4-byte aligned and holds the rows, bottom row first, padded to `RowAlignment`.
    void WrapMemoryBlock(uint8_t* data, int width, int height, TRasterPixelFormat format, bool free_first = true);

    // Rows.

    uint8_t* RowPointer(int y) override { return RowWith(y, Access); }
    const uint8_t* RowPointer(int y) const override { return RowWith(y, kReadOnly); }
    /// For a caller that writes every pixel of the row: a temporary file is not read first.
    uint8_t* RowToOverwrite(int y) { return RowWith(y, kWriteOnly); }

    /// A row whose address holds until `UnmapRow`, whichever rows are asked for meanwhile.
    uint8_t* MapRowPersistent(int y) { return PinRow(y, Access); }
    const uint8_t* MapRowPersistent(int y) const { return PinRow(y, kReadOnly); }
    void UnmapRow(int y) const;
    void UnmapAllRows() const;

    // The palette: 256 colours in `ra8p`, none otherwise.

    int PaletteCount() const override { return PixelFormat() == ra8p ? 256 : 0; }
    TRGB GetPaletteEntry(int index) const override;
    void SetPaletteEntry(int index, TRGB color) override;
    std::span<const TRGB> Palette() const;
    /// Replaces the first entries, as many as both have.
    void SetPalette(std::span<const TRGB> colors);

    // The alpha channel: an `ra8g` image of the same size, in which 255 is opaque.

    bool IsAlpha() const { return is_alpha_; }
    bool HasAlphaChannel() const { return alpha_ != nullptr; }
    /// Null when there is none.
    const TRasterBitmap* AlphaChannel() const;
    TRasterBitmap* AlphaChannel() { return const_cast<TRasterBitmap*>(std::as_const(*this).AlphaChannel()); }
    /// Creates an opaque channel on first use. Null only for an image that is itself a channel.
    TRasterBitmap* GetAlphaChannel();
    /// Hands back the channel that was there. Null detaches.
    std::unique_ptr<TRasterBitmap> AttachAlphaChannel(std::unique_ptr<TRasterBitmap> alpha);
    /// With `merge`, an `ra24RGB` image is first laid over `background`.
    void RemoveAlphaChannel(bool merge = false, TColor background = clWhite);

    // Whole images. Where the target is in a platform bitmap that cannot hold the result, it moves to memory.

    /// Copies pixels, palette, alpha channel and `BilevelMethod` from an image, or the pixels of a `TBitmap`.
    /// Ignores any other source.
    void Assign(const TPersistent& source) override;
    /// Copies pixels and palette from an image that is not empty, and leaves this image's alpha channel alone.
    void AssignNoAlpha(const TRasterBitmap& source);
    /// Hands the storage over without copying, and is empty afterwards.
    void MoveContentTo(TRasterBitmap& target);

    void ChangePixelFormat(TRasterPixelFormat format);
    /// Fills this image from one of the same size and another format, and takes its alpha channel. A conversion
    /// that passes through 24-bit colour leaves `source` in `ra24RGB`. Does nothing in a platform bitmap.
    void ConvertPixelsFrom(TRasterBitmap& source);

    void CopyFromPlatformBitmap(const TBitmap& bitmap);
    void CopyFromDibBitmap(const TRasterDibbitmap& dib);
    /// Without a mask, sets every pixel.
    void CopyFromMask(const TRasterMask* mask);
    /// From `ra1g`, `ra8g` and `ra24RGB`; other formats leave the mask as it is.
    void CopyToMask(TRasterMask& mask) const;

    /// A self-contained record of the image, its settings and its alpha channel.
    void WriteRawImage(TStream& stream) const;
    Bytes WriteRawImage() const;
    /// False, with the image unchanged, for anything but a complete record.
    [[nodiscard]] bool ReadRawImage(TStream& stream);
    [[nodiscard]] bool ReadRawImage(ByteSpan record);

    // Single pixels. The caller picks the accessor that fits the format, and keeps `x` inside the image.

    uint8_t GetPixelByte(int x, int y) const { return RowPointer(y)[x]; }
    uint16_t GetPixelWord(int x, int y) const { return Row<uint16_t>(y)[x]; }
    float GetPixelFloat(int x, int y) const { return Row<float>(y)[x]; }
    uint32_t GetPixelLong(int x, int y) const { return Row<uint32_t>(y)[x]; }
    TRGB GetPixelRGB(int x, int y) const { return Row<TRGB>(y)[x]; }
    TRGB48 GetPixelRGB48(int x, int y) const { return Row<TRGB48>(y)[x]; }
    TRGB* RGBPixelAddress(int x, int y) { return Row<TRGB>(y) + x; }

    void SetPixelByte(int x, int y, uint8_t value) { SetPixel(x, y, value, value == 255); }
    void SetPixelWord(int x, int y, uint16_t value) { SetPixel(x, y, value, value == 65535); }
    void SetPixelFloat(int x, int y, float value) { SetPixel(x, y, value, value >= 1); }
    void SetPixelLong(int x, int y, uint32_t value) { Row<uint32_t>(y)[x] = value; }
    void SetPixelRGB(int x, int y, TRGB color) { Row<TRGB>(y)[x] = color; }
    void SetPixelRGB48(int x, int y, TRGB48 color) { SetPixel(x, y, color, color == WidenRGB(kWhite)); }

    /// These create the alpha channel, and use the image's own pixels when it is one.
    uint8_t GetAlphaPixel(int x, int y);
    void SetAlphaPixel(int x, int y, uint8_t value);

    /// The colours of pixels in any format, starting at column `x`.
    void ReadRowAsRGB(int x, int y, std::span<TRGB> colors) const;
    TRGB GetPixelAsRGB(int x, int y) const;

    // Regions, which are clipped. Corners are inclusive. A fill value is a level, or a `TColor` in colour formats.

    void FillWithValue(double value);
    /// Drops the value's fraction, also in `ra32f`.
    void FillRegion(int x1, int y1, int x2, int y2, double value);
    /// Between equal formats, and from `ra1g` to `ra24RGB`. Copies neither palette nor alpha.
    void CopyRegionTo(TRasterBitmap& target, int source_x, int source_y, int target_x, int target_y, int width,
                      int height) const;
    /// Makes the target's alpha at least as opaque as this image's.
    void CombineAlphaRegionTo(TRasterBitmap& target, int source_x, int source_y, int target_x, int target_y, int width,
                              int height);
    /// Fills what the region leaves with `value`.
    void MoveRegion(int x1, int y1, int x2, int y2, int target_x, int target_y, double value);

    void RecalcFullFlag();
    /// Looks at the padding too.
    bool IsAllZero() const;
    /// Only `ra8p`, `ra24RGB` and `raRGB48` are examined; every other format counts as grey.
    bool IsAllGray() const;

    // Drawing. The target must be a 24-bit image, or `EInvalidOperation` is thrown.

    void StretchDrawToRasterBitmap(TRasterBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                   const DrawOptions& options) const;
    void StretchDrawToPlatformBitmap(TBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                     const DrawOptions& options) const;
    void DrawRectToRasterBitmap(TRasterBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                uint8_t opacity = 255, TResampleFilter filter = rfNone,
                                TRasterBlendOperation operation = boCopy) const;
    void DrawRectToPlatformBitmap(TBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                  uint8_t opacity = 255, TResampleFilter filter = rfNone,
                                  TRasterBlendOperation operation = boCopy) const;
    /// Stretches `ra1g` or `ra24RGB` pixels without blending, and gives the target their alpha, capped at `alpha`.
    void StretchRegionToWithAlpha(TRasterBitmap& target, const TRect& target_rect, const TRect& source_rect,
                                  TResampleFilter filter, uint8_t alpha) const;

    /// A hint that every pixel is at its maximum, so that drawing can skip an opaque alpha channel. Whoever writes
    /// rows directly clears it or calls `RecalcFullFlag`.
    bool Full = false;

private:
    struct Content {
        TRasterLocation location = raFile;
        int alignment = 32;
        // With a platform bitmap, shape and palette are whatever the bitmap says.
        int width = 0;
        int height = 0;
        TRasterPixelFormat format = raNone;
        int row_length = 0;
        mutable std::vector<TRGB> palette;

        uint8_t* bits = nullptr;
        PixelMemory owned_bits;
        std::unique_ptr<FileRows> file;
        TBitmap* bitmap = nullptr;
        std::unique_ptr<TBitmap> owned_bitmap;
    };

    /// What `ResizeCanvas` puts where there was nothing.
    struct CanvasFill {
        double value;
        int alpha;
    };

    // Every change of shape fills a blank image and then adopts it, so that a failure leaves this one untouched.
    TRasterBitmap Blank(TSize size, TRasterPixelFormat format, TRasterLocation location, int alignment) const;
    /// In this image's location if that can hold the format, else in memory.
    TRasterBitmap Blank(TSize size, TRasterPixelFormat format) const;
    void AllocateStorage(TSize size, TRasterPixelFormat format);
    void Adopt(TRasterBitmap&& other);
    bool IsAllocatedAs(int width, int height, TRasterPixelFormat format) const;
    void AllocateOrThrow(int width, int height, TRasterPixelFormat format);
    TRasterLocation LocationFor(TRasterPixelFormat format) const;
    /// With the palette, without the alpha channel.
    TRasterBitmap CopyOf(const TRasterBitmap& source, TRasterLocation location, int alignment) const;
    void ResizeCanvas(TSize size, TPoint offset, std::optional<CanvasFill> fill);
    TRasterBitmap Resized(TSize size, TPoint offset, std::optional<double> fill) const;

    /// The platform bitmap, in a format whose rows this class can describe.
    TBitmap& SyncWithPlatformBitmap() const;
    TRasterPixelFormat PlatformFormat() const;
    void PushPaletteToPlatformBitmap();

    uint8_t* RowWith(int y, TRasterAccess access) const {
        if (content_.bits == nullptr || y < 0 || y >= content_.height) return RowOutsideMemory(y, access);
        return content_.bits + ptrdiff_t{content_.row_length} * (content_.height - 1 - y);
    }
    uint8_t* RowOutsideMemory(int y, TRasterAccess access) const;
    uint8_t* PinRow(int y, TRasterAccess access) const;

    template <typename Pixel>
    void SetPixel(int x, int y, Pixel value, bool is_maximum) {
        Row<Pixel>(y)[x] = value;
        Full = Full && is_maximum;
    }

    Content content_;
    std::unique_ptr<TRasterBitmap> alpha_;
    bool is_alpha_ = false;
    bool needs_realloc_ = true;
};

}  // namespace reelpost::image
