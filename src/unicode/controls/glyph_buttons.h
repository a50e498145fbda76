#pragma once

#include "platform/graphics/bitmap.h"
#include "unicode/controls/buttons.h"

namespace reelpost::unicode {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

/// How a glyph and a caption share a button. A margin or spacing of -1 is worked out from the room there is.
struct GlyphArrangement {
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;
    int Spacing = 4;
};

struct GlyphPlaces {
    TPoint glyph;
    TRect text;
};

GlyphPlaces LayoutGlyphButton(const TRect& client, TSize glyph, TSize text, GlyphArrangement arrangement,
                              bool right_to_left);

/// A button that draws a glyph beside its caption: one of a strip of images, or else the widget's icon.
class GlyphButton : public TUniButton {
    Q_OBJECT

public:
    using TUniButton::TUniButton;

    /// Up to four images side by side, one for each state in the order of `TButtonState`.
    void SetGlyph(const TBitmap& strip, int count = 1);
    const GlyphArrangement& Arrangement() const { return arrangement_; }
    void SetArrangement(const GlyphArrangement& arrangement);
    void SetWordWrap(bool wrap);
    QSize sizeHint() const override;

protected:
    /// Draws the face without its content, and answers the room for that.
    virtual TRect PaintFace(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;

private:
    TButtonState State() const;
    TSize GlyphSize() const;
    TSize CaptionSize(int width) const;
    TTextFlags CaptionFlags() const;
    void PaintButtonGlyph(TCanvas& canvas, TPoint position) const;

    TBitmap strip_;
    int glyph_count_ = 1;
    GlyphArrangement arrangement_;
    bool word_wrap_ = false;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkYes, bkNo };

class TUniBitBtn : public GlyphButton {
    Q_OBJECT

public:
    using GlyphButton::GlyphButton;
    /// Gives it the caption, the modal result and the key of a standard button.
    void SetKind(TBitBtnKind kind);
};

/// A button that never takes the focus. Siblings with one group index stay down one at a time.
class TUniSpeedButton : public GlyphButton {
    Q_OBJECT
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AllowAllUp MEMBER AllowAllUp)

public:
    explicit TUniSpeedButton(QWidget* parent = nullptr);

    /// 0 for a button that springs back.
    int GroupIndex() const { return group_index_; }
    void SetGroupIndex(int index);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);

    bool AllowAllUp = false;

protected:
    void nextCheckState() override { SetDown(!Down()); }
    TRect PaintFace(QPainter& painter) override;

private:
    int group_index_ = 0;
};

}  // namespace reelpost::unicode
