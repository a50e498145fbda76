#pragma once

#include <QPixmap>
#include <memory>

#include "platform/graphics/bitmap.h"

class QWidget;

namespace reelpost::tree {

class IDataObject;

enum TTreeDragMoveRestriction { dmrNone, dmrHorizontalOnly, dmrVerticalOnly };

/// A translucent picture that follows the mouse, in a frameless window of its own. Points are on the screen.
class TTreeDragImage {
public:
    explicit TTreeDragImage(QWidget& owner);
    ~TTreeDragImage();

    /// With a data object the system draws the image, from `SystemPicture`, and it never becomes visible here.
    void PrepareImage(const TBitmap& picture, TPoint position, const IDataObject* data, TPoint hot_spot);
    void ShowImage();
    void HideImage();
    /// Takes the mouse's new position, and answers whether the image moved or was forced to repaint.
    bool MoveImageTo(TPoint point, bool force_repaint);
    bool WillImageMove(TPoint point) const { return IsVisible() && AllowedMove(point) != TPoint{}; }
    /// Empty while the image is not visible.
    TRect VisibleBounds() const;
    void EndImageDrag();

    const QPixmap& SystemPicture() const { return system_picture_; }

    /// The weight of the picture against what lies beneath it.
    uint8_t Transparency = 128;
    /// Both brighten the picture, or darken it.
    int8_t PreBlendBias = 0;
    int8_t PostBlendBias = 0;
    /// Whether the image vanishes towards its edges, as it also does with a colour key.
    bool Fade = false;
    TTreeDragMoveRestriction MoveRestriction = dmrNone;
    /// Pixels of this colour are left out.
    TColor ColorKey = clNone;

private:
    bool IsVisible() const;
    TPoint AllowedMove(TPoint point) const;
    QImage KeyedImage(const TBitmap& picture) const;
    void BuildAlphaChannel(QImage& image) const;

    QWidget& owner_;
    /// Exists from preparation to the end of the drag.
    std::unique_ptr<QWidget> window_;
    QPixmap system_picture_;
    TPoint position_;
    TPoint last_point_;
};

}  // namespace reelpost::tree
