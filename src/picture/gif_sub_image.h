#pragma once

#include "picture/gif_color_map.h"
#include "picture/gif_extension.h"
#include "platform/base/geometry.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::picture {

/// One frame: its descriptor, local colour table, pixels and extensions, with a rendered bitmap and mask as caches.
class TGIFSubImage : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFPicture* image);
    ~TGIFSubImage() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    /// A new size drops the pixels; a frame that leaves the logical screen grows it, with a warning.
    void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    uint8_t Packed() const { return packed_; }
    bool Interlaced() const { return packed_ & 0x40; }
    void SetInterlaced(bool interlaced) { packed_ = (packed_ & ~0x40) | (interlaced ? 0x40 : 0); }

    // The pixels, one colour index each, row by row from the top. A loaded frame keeps its image data as the file
    // holds it and decodes the pixels when they are asked for; the pixels handed out for writing are the frame's own
    // from then on, and those handed out for reading stay until `ReleaseDecodedPixels`.
    uint8_t* Data();
    const uint8_t* Data() const;
    int64_t DataSize() const { return stored_ ? int64_t{width_} * height_ : static_cast<int64_t>(pixels_.size()); }
    void NewImage();
    void FreeImage();
    /// Raises "Image is empty" for a frame without pixels.
    void NeedImage();
    uint8_t* GetScanline(int y);
    uint8_t GetPixel(int x, int y);
    bool Empty() const { return (pixels_.empty() && !stored_) || width_ == 0 || height_ == 0; }
    /// Whether the pixels are at hand, not only the image data that gives them.
    bool HasDecodedPixels() const { return !pixels_.empty(); }
    /// Decodes the pixels from the image data when they are not at hand.
    void NeedDecodedPixels() const;
    /// Frees pixels that the frame's image data gives again; pixels that are the frame's own stay.
    void ReleaseDecodedPixels() const;

    TGIFVersionKind GetVersion() const override;
    int GetBitsPerPixel() const { return local_map_.GetBitsPerPixel(); }
    int GetColorResolution() const { return GetBitsPerPixel() - 1; }
    TGIFLocalColorMap& LocalMap() { return local_map_; }
    /// The local table when it has entries or the image has no global one; else the global table.
    TGIFColorMap& ActiveColorMap();
    TGIFExtensionList& Extensions() { return extensions_; }
    /// Whether the frame has a transparent colour index.
    bool Transparent() const { return transparent_; }
    void SetTransparentFlag(bool transparent) { transparent_ = transparent; }
    TGIFGraphicControlExtension* ControlExtension() const { return control_extension_; }
    void SetControlExtension(TGIFGraphicControlExtension* extension) { control_extension_ = extension; }
    /// The control extension's delay, 0 without one.
    int Delay() const;
    int Disposal() const;
    int TransparentIndex() const;

    void Clear();
    void LoadFromStream(TStream& stream) override;
    /// Fixes the packed field for saving.
    void Prepare();
    void SaveToStream(TStream& stream) override;

    HPALETTE GetPalette();
    void SetPalette(HPALETTE palette);
    /// Renders when needed; nil for an empty frame or an aborted rendering.
    TBitmap* GetBitmap();
    TBitmap& NewBitmap();
    void FreeBitmap();
    bool HasBitmap() const { return bitmap_ != nullptr; }
    void FreeMask();
    bool HasMask();
    /// One bit a pixel, 1 where the pixel is transparent.
    const TBitmap* Mask() const { return mask_.get(); }

    /// Without `tile`, the frame goes where it lies within the picture stretched to `rect`.
    void Draw(TCanvas& canvas, const TRect& rect, bool tile, bool transparent);
    TRect ScaleRect(const TRect& dest) const;
    void StretchDraw(TCanvas& canvas, const TRect& rect, bool tile, bool transparent);

    void Assign(const TPersistent& source) override;
    /// Gives the frame a transparent colour where `mask` has non-zero pixels.
    void AddMask(TBitmap& mask);
    void AddMaskOnly(const TBitmap* mask);

    /// Shrinks a transparent frame to its visible pixels.
    void Crop();
    /// Makes the pixels that repeat `previous` transparent.
    void Merge(TGIFSubImage* previous);
    /// Keeps pixels that are the frame's own as the image data that saving writes, and frees them; pixels that no
    /// colour table holds stay as they are.
    void StorePixels();

protected:
    void AssignTo(TPersistent& target) const override;

private:
    std::unique_ptr<TBitmap> RenderPlain();
    std::unique_ptr<TBitmap> RenderDithered();
    std::unique_ptr<TBitmap> Render(bool dithered);
    void AssignFromBitmap(const TBitmap& source);
    void ImportPixels(TBitmap& bitmap);
    void TileOrigins(const TRect& rect, const std::function<void(TPoint)>& place) const;
    void Decompress(TStream& stream);
    void Compress(TStream& stream);
    /// Decodes the pixels from the image data when they are not at hand.
    /// The pixels are about to change: they are the frame's own from now on.
    void OwnPixels();

    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TBitmap> mask_;
    bool need_mask_ = true;
    HPALETTE local_palette_;
    mutable Bytes pixels_;
    /// The image data as loaded, from its code size to the block that ends it, while the pixels are the ones it gives;
    /// with what decoding it again takes.
    Bytes stored_data_;
    bool stored_ = false;
    bool stored_interlaced_ = false;
    uint8_t stored_fill_ = 0;
    TGIFLocalColorMap local_map_{*this};
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    uint8_t packed_ = 0;
    TGIFExtensionList extensions_;
    bool transparent_ = false;
    TGIFGraphicControlExtension* control_extension_ = nullptr;
};

/// Decodes a frame's pixels for one task, and frees them at its end when they were not at hand before it.
class ScopedPixels {
public:
    explicit ScopedPixels(const TGIFSubImage& frame) : frame_(frame), had_(frame.HasDecodedPixels()) {
        frame.NeedDecodedPixels();
    }
    ScopedPixels(const ScopedPixels&) = delete;
    ~ScopedPixels() {
        if (!had_) frame_.ReleaseDecodedPixels();
    }

private:
    const TGIFSubImage& frame_;
    bool had_;
};

/// The frames of an image.
class TGIFImageList : public TGIFList<TGIFSubImage> {
public:
    using TGIFList::TGIFList;
    /// Reads frames until the trailer, leaving the ";" to be read.
    void LoadFromStream(TStream& stream, TGIFPicture& parent);
    void SaveToStream(TStream& stream);
};

}  // namespace reelpost::picture
