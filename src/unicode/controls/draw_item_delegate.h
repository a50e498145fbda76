#pragma once

#include <QStyledItemDelegate>

#include "platform/graphics/canvas.h"

namespace reelpost::unicode {

/// The canvas comes with the row's font and colours.
using DrawItemEvent = std::function<void(TCanvas& canvas, int index, const TRect& rect, bool selected)>;

/// The height comes as the row's text needs it.
using MeasureItemEvent = std::function<void(int index, int& height)>;

/// Lets events draw and measure the rows of a list, when they are set.
class DrawItemDelegate : public QStyledItemDelegate {
public:
    DrawItemDelegate(QObject* parent, const DrawItemEvent& on_draw, const MeasureItemEvent* on_measure = nullptr)
        : QStyledItemDelegate(parent), on_draw_(on_draw), on_measure_(on_measure) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const DrawItemEvent& on_draw_;
    const MeasureItemEvent* on_measure_;
};

void DrawItem(QPainter& painter, const QFont& font, const DrawItemEvent& on_draw, int index, const QRect& rect,
              bool selected);

}  // namespace reelpost::unicode
