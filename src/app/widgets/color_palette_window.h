#pragma once

#include <array>

#include "app/widgets/sub_color_button.h"

namespace reelpost::app {

/// The palette's layout in pixels. The defaults are also the least values.
struct PaletteMetrics {
    int TopMargin = 2, BottomMargin = 4, HoriMargin = 7;
    int DragBarHeight = 7, DragBarSpace = 3;
    int ColorSpace = 0, ColorSpaceTop = 4, ColorSpaceBottom = 4;
    int ColorSize = 18, ButtonHeight = 22;
};

/// A colour button's palette. It drops down as a pop-up; dragging its bar turns it into a floating window.
class ColorPaletteWindow : public QWidget {
public:
    explicit ColorPaletteWindow(QWidget* owner);

    void LayoutDropDown(const PaletteMetrics& metrics, bool with_drag_bar);
    /// Opens below that part of the screen, or above it where there is no room.
    void DropDown(const QRect& button);
    bool TornOff() const { return windowType() == Qt::Tool; }
    /// Presses the entry of that colour, if there is one.
    void Press(TColor color);

    TSubColorButton& AutoButton() { return *auto_button_; }
    unicode::TUniSpeedButton& OtherButton() { return *other_button_; }

    /// Nothing stands for the entry that opens the colour dialog.
    std::function<void(std::optional<TColor> color)> OnEntryClick;
    std::function<void()> OnHide;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override { update(); }
    void hideEvent(QHideEvent*) override { unicode::Fire(OnHide); }

private:
    static constexpr int kColumns = 8, kRows = 5;

    TSubColorButton* AddEntry(TColor color);

    TSubColorButton* auto_button_;
    std::array<TSubColorButton*, kColumns * kRows> cells_;
    unicode::TUniSpeedButton* other_button_;
    PaletteMetrics metrics_;
    QRect drag_bar_;
    /// Where the bar was grabbed, while it is being dragged.
    std::optional<QPoint> grip_;
};

}  // namespace reelpost::app
