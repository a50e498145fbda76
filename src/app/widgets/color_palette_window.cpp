#include "app/widgets/color_palette_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

/// As 0xRRGGBB.
constexpr QRgb ColorPalette[] = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,  //
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,  //
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,  //
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,  //
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
};

}  // namespace

ColorPaletteWindow::ColorPaletteWindow(QWidget* owner) : QWidget(owner, Qt::Popup), auto_button_(AddEntry(clDefault)) {
    for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = AddEntry(ToColor(QColor(ColorPalette[i])));
    other_button_ = new unicode::TUniSpeedButton(this);
    other_button_->SetCaption(u"Other Colors...");
    other_button_->OnClick = [this] { OnEntryClick(std::nullopt); };
    auto_button_->SetCaption(u"Automatic");
    auto_button_->SetDown(true);
    setWindowTitle("Text Color Window");
    setAttribute(Qt::WA_WindowPropagation);
    // The click that closes the palette must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setMouseTracking(true);
}

TSubColorButton* ColorPaletteWindow::AddEntry(TColor color) {
    auto* entry = new TSubColorButton(this);
    entry->SetColor(color);
    entry->SetGroupIndex(1);
    entry->AllowAllUp = true;
    entry->OnClick = [this, entry] {
        entry->SetDown(true);
        OnEntryClick(entry->Color());
    };
    return entry;
}

void ColorPaletteWindow::Press(TColor color) {
    auto_button_->SetDown(color == clDefault);
    for (TSubColorButton* cell : cells_) cell->SetDown(cell->Color() == color);
}

void ColorPaletteWindow::LayoutDropDown(const PaletteMetrics& metrics, bool with_drag_bar) {
    const PaletteMetrics& m = metrics_ = metrics;
    const int pitch = m.ColorSize + m.ColorSpace, inner_width = kColumns * pitch - m.ColorSpace;
    const int full_width = inner_width + 2 * m.HoriMargin, bar_margin = (m.HoriMargin + 1) / 2;
    drag_bar_ = with_drag_bar ? QRect(bar_margin, m.TopMargin, full_width - 2 * bar_margin, m.DragBarHeight) : QRect();

    int top = m.TopMargin + drag_bar_.height() + m.DragBarSpace;
    auto_button_->setGeometry(m.HoriMargin, top, inner_width, m.ButtonHeight);
    top += m.ButtonHeight + m.ColorSpaceTop;
    for (int i = 0; i < std::ssize(cells_); ++i) {
        cells_[i]->setGeometry(m.HoriMargin + i % kColumns * pitch, top + i / kColumns * pitch, m.ColorSize,
                               m.ColorSize);
    }
    top += kRows * pitch - m.ColorSpace + m.ColorSpaceBottom;
    other_button_->setGeometry(m.HoriMargin, top, inner_width, m.ButtonHeight);
    setFixedSize(full_width, top + m.ButtonHeight + m.BottomMargin);
    update();
}

void ColorPaletteWindow::DropDown(const QRect& button) {
    setWindowFlags(Qt::Popup);
    const QRect room = parentWidget()->screen()->geometry();
    const int below = button.bottom() + 1;
    move(std::min(button.left(), room.right() + 1 - width()),
         below + height() > room.bottom() + 1 ? button.top() - height() : below);
    show();
}

void ColorPaletteWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool hot = drag_bar_.contains(mapFromGlobal(QCursor::pos()));
    painter.fillRect(drag_bar_, ToQColor(hot ? clActiveCaption : clInactiveCaption));
    if (TornOff()) return;
    painter.setPen(ToQColor(clBtnShadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorPaletteWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_bar_.contains(event->pos())) return QWidget::mousePressEvent(event);
    grip_ = event->pos();
}

void ColorPaletteWindow::mouseMoveEvent(QMouseEvent* event) {
    if (grip_) move(event->globalPosition().toPoint() - *grip_);
    update(drag_bar_);
}

void ColorPaletteWindow::mouseReleaseEvent(QMouseEvent*) {
    if (!std::exchange(grip_, std::nullopt)) return;
    // A window cannot change its kind while it holds the mouse, so the caption comes at the end of the drag.
    const QPoint place = pos();
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    LayoutDropDown(metrics_, false);
    move(place);
    show();
}

}  // namespace reelpost::app
