#pragma once

#include <QStyledItemDelegate>

#include "platform/graphics/canvas.h"

namespace reelpost::unicode {

/// The canvas comes with the row's font and colours.
using DrawItemEvent = std::function<void(TCanvas& canvas, int index, const TRect& rect, bool selected)>;

/// Lets an event draw the rows of a list, when it is set.
class DrawItemDelegate : public QStyledItemDelegate {
public:
    DrawItemDelegate(QObject* parent, const DrawItemEvent& on_draw) : QStyledItemDelegate(parent), on_draw_(on_draw) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const DrawItemEvent& on_draw_;
};

void DrawItem(QPainter& painter, const QFont& font, const DrawItemEvent& on_draw, int index, const QRect& rect,
              bool selected);

}  // namespace reelpost::unicode
