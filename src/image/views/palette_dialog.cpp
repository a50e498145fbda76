#include "image/views/palette_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "platform/graphics/canvas.h"

namespace reelpost::image {
namespace {

constexpr int kCellSize = 16;
constexpr int kColumns = 32;
/// With its frame and title bar, the window is about 520 by 199.
constexpr QSize kClientSize(514, 170);
constexpr QPoint kButtonPosition(4, 136);

TRect CellOf(int index) {
    const TPoint corner{index % kColumns * kCellSize + 1, index / kColumns * kCellSize + 1};
    return TRect::At(corner, {kCellSize - 1, kCellSize - 1});
}

/// The gap after a cell counts as that cell. -1 beside the grid.
int IndexAt(QPoint position) {
    const int column = (position.x() - 1) / kCellSize, row = (position.y() - 1) / kCellSize;
    return column < 0 || column >= kColumns || row < 0 ? -1 : row * kColumns + column;
}

}  // namespace

TImagePaletteDialog::TImagePaletteDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      cancel_button_(new QPushButton("&Cancel", this)) {
    setWindowTitle("Palette");
    setFixedSize(kClientSize);
    move(screen()->availableGeometry().center() - rect().center());
    setMouseTracking(true);

    // A layout lets the button grow with a translated caption.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kButtonPosition.x(), kButtonPosition.y(), 0, 0);
    layout->addWidget(cancel_button_, 0, Qt::AlignLeft | Qt::AlignTop);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

void TImagePaletteDialog::SetPalette(std::span<const TRGB> palette) {
    colors_.assign(palette.begin(), palette.end());
    selected_index_ = -1;
    update();
}

void TImagePaletteDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(painter);
    for (int i = 0; i < std::ssize(colors_); ++i) {
        canvas.Brush.Color = TRGBToColor(colors_[i]);
        canvas.Pen.Color = i == selected_index_ ? clBlack : clWhite;
        canvas.Rectangle(CellOf(i));
    }
}

void TImagePaletteDialog::mouseMoveEvent(QMouseEvent* event) { Highlight(event->pos()); }

// The window may open under a pointer that then clicks without having moved.
void TImagePaletteDialog::mousePressEvent(QMouseEvent* event) { Highlight(event->pos()); }

void TImagePaletteDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()) || selected_index_ < 0) return;
    selected_color_ = TRGBToColor(colors_[selected_index_]);
    accept();
}

void TImagePaletteDialog::Highlight(QPoint position) {
    const int index = IndexAt(position);
    if (index < 0 || index >= std::ssize(colors_) || index == selected_index_) return;
    selected_index_ = index;
    update();
}

}  // namespace reelpost::image
