#pragma once

#include <QDialog>
#include <span>

#include "image/core/pixels/pixel_types.h"

class QPushButton;

namespace reelpost::image {

/// Shows a palette as a grid of cells, and closes when one is clicked.
class TImagePaletteDialog : public QDialog {
public:
    explicit TImagePaletteDialog(QWidget* parent = nullptr);

    void SetPalette(std::span<const TRGB> palette);

    /// Runs the dialog modally. True when a colour was chosen.
    bool Execute() { return exec() == Accepted; }

    /// The entry that the mouse was last over; -1 for none.
    int SelectedIndex() const { return selected_index_; }
    /// `clNone` until a colour is chosen.
    TColor SelectedColor() const { return selected_color_; }

    /// For the caller to give it a caption in the user's language.
    QPushButton& CancelButton() const { return *cancel_button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Highlight(QPoint position);

    std::vector<TRGB> colors_;
    int selected_index_ = -1;
    TColor selected_color_ = clNone;
    QPushButton* cancel_button_;
};

}  // namespace reelpost::image
