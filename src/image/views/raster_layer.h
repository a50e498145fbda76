#pragma once

#include <array>
#include <memory>

#include "image/core/buffer/raster_bitmap.h"
#include "image/proc/processing_host.h"
#include "platform/base/stream.h"

namespace reelpost::image {

class TImageView;

/// One image of a view's stack, with what places it over the base layer.
class TRasterLayer {
public:
    /// Takes the image over.
    TRasterLayer(TImageView* owner, std::unique_ptr<TRasterBitmap> image);
    /// An image of the model's size, format and storage, without its pixels.
    TRasterLayer(TImageView* owner, const TRasterBitmap* model);
    TRasterLayer(const TRasterLayer&) = delete;
    ~TRasterLayer();

    /// The defaults of a new layer, but the filter, its switch and the name stay.
    void Reset();
    /// Everything but the rotation, its centre and the identifier. The user data is copied, not shared.
    void CopyFrom(const TRasterLayer& other);

    /// Display size; 0 is the image's own.
    int Width = 0, Height = 0;
    int GetWidth() const { return Width != 0 ? Width : bitmap_->Width(); }
    int GetHeight() const { return Height != 0 ? Height : bitmap_->Height(); }

    /// In degrees. Whole turns are stored as 0.
    double Rotate() const { return rotate_; }
    void SetRotate(double angle);

    TImageView* Owner() const { return owner_; }
    TRasterBitmap& Bitmap() const { return *bitmap_; }
    /// Replaces the image; an image that the layer does not own is forgotten, not freed.
    void SetBitmap(std::unique_ptr<TRasterBitmap> bitmap);
    void SetExternalBitmap(TRasterBitmap* bitmap);
    bool OwnsBitmap() const { return owned_ != nullptr; }

    bool Visible = true;
    /// Whether the frame and grips show while the layer is current.
    bool VisibleBox = true;
    /// Opacity, 0 invisible to 255 opaque.
    int Transparency = 255;
    /// The top left corner in base-image pixels.
    int PosX = 0, PosY = 0;
    /// Where the layer was last drawn in the window.
    TRect ClientAreaBox;
    /// Clipped to the base layer's area.
    bool Cropped = false;
    /// Kept still by the mouse.
    bool Locked = false;
    bool Selectable = true;
    bool Magnify = false;
    /// Used from 1 up.
    double MagnifyRate = 2.0;
    /// 0 rectangle, 1 ellipse.
    uint8_t MagnifyShape = 0;
    /// 0 the base layer's image, 1 what is already drawn.
    uint8_t MagnifySource = 1;
    TRasterBlendOperation Operation = boCopy;
    /// Freed with the layer.
    Bytes UserData;
    TResampleFilter ResampleFilter = rfNone;
    bool UseResampleFilter = false;
    /// 8-bit text in the system's ANSI page.
    std::string Name;
    /// The layer masks the one below it.
    bool IsMask = false;
    /// Darkens the window outside the layer while it is current.
    bool DrawOuter = false;
    /// Fractions of the display size.
    double RotateCenterX = 0.5, RotateCenterY = 0.5;

    /// Where the last drawing went, and from where.
    TRect DrawDest, DrawSource;
    /// A rotated layer's corners in the window, clockwise from the top left.
    std::array<TPoint, 4> RotatedCorners{};

    const TLayerId& Id() const { return id_; }

    /// The alpha that the mask below gave this layer, kept between paints.
    std::unique_ptr<TRasterBitmap> MaskCache;

    // Between the window and the layer's own pixels.
    int ScreenToLayerX(int x) const;
    int ScreenToLayerY(int y) const;
    int LayerToScreenX(int x) const;
    int LayerToScreenY(int y) const;

    /// The record that undo keeps: its length in 32 bits, the identifier, the fields and, when asked, the image.
    void SaveToStream(TStream& stream, bool with_image) const;
    /// Throws `EReadError` for a record that ends early or an image that cannot be read.
    void LoadFromStream(TStream& stream);

private:
    TImageView* owner_;
    TRasterBitmap* bitmap_ = nullptr;
    std::unique_ptr<TRasterBitmap> owned_;
    double rotate_ = 0;
    TLayerId id_;
};

/// A fresh random identifier.
TLayerId NewLayerId();

}  // namespace reelpost::image
