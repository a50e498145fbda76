#pragma once

#include "platform/graphics/alignment.h"
#include "platform/graphics/canvas.h"
#include "unicode/controls/control.h"

namespace reelpost::app {

enum TQBarOrientation { boHorizontal, boVertical };
enum TQBarKind { bkFlat, bkCylinder };
enum TQBarLook { blMetal, blGlass };

/// How a segmented bar is painted.
struct SegmentBarLook {
    TQBarKind barKind = bkFlat;
    /// The shading of a cylinder.
    TQBarLook barLook = blMetal;
    bool shaped = true, roundCorner = true;
    TColor shapeColor = RGB(0, 60, 116), backgroundColor = clWhite;
    TColor startColor = clLime, finalColor = clLime;
    /// The part not yet filled.
    bool showInactivePos = false, invertInactPos = false;
    TColor inactivePosColor = clGray;
    /// Draws a block only once the bar has passed its end.
    bool showFullBlock = false;

    TAlignment captionAlign = taLeftJustify;
    /// Black in every theme, as the background is white in every theme.
    TFont font{.Color = clBlack};
    /// Whether the caption and the hint follow the position, and do so as a percentage.
    bool AutoCaption = false, AutoHint = false, ShowPosAsPct = false;
};

/// A progress bar whose colour changes along its length, optionally cut into blocks and shaded like a cylinder.
class TSegmentProgressBar : public unicode::Control<QWidget> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES
    Q_PROPERTY(int position READ Position WRITE SetPosition)

public:
    explicit TSegmentProgressBar(QWidget* parent = nullptr);

    const SegmentBarLook& Look() const { return look_; }
    void SetLook(const SegmentBarLook& look);
    /// Sets the start and the final colour.
    void SetBarColor(TColor color);

    TQBarOrientation Orientation() const { return orientation_; }
    /// Turns the control when it lies the other way. A vertical bar fills upwards.
    void SetOrientation(TQBarOrientation orientation);

    /// There are blocks when both are above 0. A size longer than the bar is ignored.
    int BlockSize() const { return block_size_; }
    void SetBlockSize(int size) { SetBlockMetric(block_size_, size); }
    int SpaceSize() const { return space_size_; }
    void SetSpaceSize(int size) { SetBlockMetric(space_size_, size); }

    int Maximum() const { return maximum_; }
    void SetMaximum(int maximum);
    int Position() const { return position_; }
    void SetPosition(int position);
    /// The last filled pixel, counted along the bar.
    int BarEnd() const;

    QSize sizeHint() const override { return orientation_ == boHorizontal ? QSize(64, 16) : QSize(16, 64); }

    bool hideOnTerminate = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int CrossSize() const { return orientation_ == boHorizontal ? height() : width(); }
    int Margin() const { return CrossSize() > 9 ? 4 : 2; }
    int Length() const { return (orientation_ == boHorizontal ? width() : height()) - Margin(); }
    double Percentage() const;
    std::u16string PositionText(std::u16string_view percent_sign) const;
    void SetBlockMetric(int& metric, int size);
    void FollowPosition();
    /// Where the block around a position ends; nothing in a gap. Without blocks every position is its own.
    std::optional<int> BlockEnd(int position) const;
    TColor BlendColor(int position) const;
    TColor Shaded(TColor color, int across, bool inverted) const;
    void PaintBar(QPainter& painter) const;
    void PaintCaption(TCanvas& canvas) const;

    SegmentBarLook look_;
    TQBarOrientation orientation_ = boHorizontal;
    int block_size_ = 0, space_size_ = 0;
    int maximum_ = 100, position_ = 0;
};

}  // namespace reelpost::app
