#include "unicode/controls/draw_item_delegate.h"

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"

namespace reelpost::unicode {

void DrawItem(QPainter& painter, const QFont& font, const DrawItemEvent& on_draw, int index, const QRect& rect,
              bool selected) {
    TCanvas canvas(painter);
    canvas.Font = ToFont(font);
    canvas.Font.Color = selected ? clHighlightText : clWindowText;
    canvas.Brush.Color = selected ? clHighlight : clWindow;
    canvas.IntersectClipRect(ToRect(rect));
    GuardedPaint([&] { on_draw(canvas, index, ToRect(rect), selected); });
}

QSize DrawItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (on_measure_ != nullptr && *on_measure_) GuardedPaint([&] { (*on_measure_)(index.row(), size.rheight()); });
    return size;
}

void DrawItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!on_draw_) return QStyledItemDelegate::paint(painter, option, index);
    if (index.column() > 0) return;
    QRect row = option.rect;
    row.setRight(std::max(row.right(), option.widget->width()));
    DrawItem(*painter, option.font, on_draw_, index.row(), row, option.state & QStyle::State_Selected);
}

}  // namespace reelpost::unicode
