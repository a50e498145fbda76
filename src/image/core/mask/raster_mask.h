#pragma once

#include <climits>
#include <memory>
#include <span>

#include "platform/base/bytes.h"
#include "platform/base/color.h"
#include "platform/base/geometry.h"

namespace reelpost::inline platform {
class TBitmap;
class TCanvas;
}

namespace reelpost::image {

class TRasterBitmap;

/// The `X` of the point that ends one polygon of a list.
constexpr int kPolygonSeparator = 0xFFFFF;

/// A plane of one or eight bits a pixel over an image: a selection, or a codec's transparency. A pixel is set when
/// it is not 0; in eight bits, 255 is fully set.
class TRasterMask {
public:
    TRasterMask() = default;
    TRasterMask(int width, int height, int bits_per_pixel) { AllocateBits(width, height, bits_per_pixel); }

    /// A clear plane. Throws `EOutOfResources` from 2 GiB up, changing nothing.
    void AllocateBits(int width, int height, int bits_per_pixel);
    /// Leaves the bounding box and `Full` as they are.
    void FreeBits();
    /// Keeps the top left part; new pixels are clear.
    void Resize(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// 1 or 8; 0 without a plane.
    int BitsPerPixel() const { return bits_per_pixel_; }
    int RowLen() const { return row_length_; }
    /// The whole plane, bottom row first.
    ByteSpan Bits() const { return bits_; }

    /// Row 0 is the top one. The caller keeps `y` inside the plane.
    uint8_t* RowPointer(int y) { return bits_.data() + RowOffset(y); }
    const uint8_t* RowPointer(int y) const { return bits_.data() + RowOffset(y); }

    /// Outside the plane, pixels are 0 and cannot be set.
    int GetPixel(int x, int y) const;
    void SetPixel(int x, int y, int value);
    bool IsPointInside(int x, int y) const { return GetPixel(x, y) != 0; }

    /// Sets every byte of the plane, and leaves the bounding box alone.
    void Fill(uint8_t value);
    void Clear();
    /// Answers the number of pixels written. In one bit, only the value 1 sets. Leaves the bounding box alone.
    int FillRow(int value, int x_from, int x_to, int y);
    /// By the even-odd rule, without the right and bottom edges. A polygon that covers no pixel empties the bounding
    /// box, which is how a click ends a selection.
    void FillPolygon(int value, std::span<const TPoint> points);
    void FillPolygons(int value, std::span<const TPoint> points);

    /// Moves the pixels inside the bounding box and clears the others. With `cut_borders` pixels may leave the
    /// plane; without, the move is shortened so that none does.
    void Translate(int& dx, int& dy, bool cut_borders);

    /// Asks the bounding box, not the plane.
    bool IsEmpty() const { return X1 == INT_MAX; }
    void RecalcBoundingBox();
    void CheckFull();

    /// Copies the pixels that are set within the bounding box, weighted by an 8-bit mask. Both images need the same
    /// format. A cropped image starts at the corner of the box.
    void CopyMaskedPixels(TRasterBitmap& target, const TRasterBitmap& source, bool target_cropped, bool source_cropped,
                          bool write_alpha) const;
    /// Within the bounding box, gives `target` the lesser of the mask and the source's alpha.
    void MaskToAlpha(TRasterBitmap& target, const TRasterBitmap& source, bool target_cropped,
                     bool source_cropped) const;

    // Drawing, on the GUI thread. Each shows the `source` part of the plane at `target`; an empty mask draws nothing.

    /// Inverts the canvas under the set pixels of a 1-bit mask.
    void DrawInverted(TCanvas& canvas, const TRect& target, const TRect& source) const;
    /// Draws the border in dashes of four pixels, which move as `phase` grows.
    void DrawOutline(TCanvas& canvas, const TRect& target, const TRect& source, int phase, TColor color1,
                     TColor color2) const;
    /// Greys every other pixel outside the mask, in a 24-bit bitmap.
    void MarkOuterArea(TBitmap& bitmap, TRect target, TRect source) const;

    /// The bounding box, all four edges inclusive. Setting pixels widens it; clearing them does not shrink it.
    int X1 = INT_MAX, Y1 = INT_MAX, X2 = 0, Y2 = 0;
    /// Every pixel is fully set. Whoever writes rows directly calls `CheckFull`.
    bool Full = false;

private:
    size_t RowOffset(int y) const { return static_cast<size_t>(row_length_) * (height_ - 1 - y); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    bool IsRowFull(int y) const;
    /// Copies from a mask of the same depth; `area` and its new place lie inside the two planes.
    void CopyArea(const TRasterMask& source, const TRect& area, TPoint shift);
    void EmptyBox();
    void WidenBox(int x, int y);
    void ClampBox();
    /// The `source` part of the plane at the size it is shown in. It holds until the next call.
    const TRasterMask& StretchMaskBits(const TRect& source, TSize size) const;

    int width_ = 0;
    int height_ = 0;
    int bits_per_pixel_ = 0;
    int row_length_ = 0;
    Bytes bits_;
    /// Kept so that a moving border does not allocate on every tick. It is only scratch space, so copies may share it.
    mutable std::shared_ptr<TRasterMask> stretch_cache_;
};

}  // namespace reelpost::image
