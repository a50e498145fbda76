#include "image/views/scroll_bars.h"

#include <QScrollBar>

namespace reelpost::image {
namespace {

QScrollBar& BarOf(TCustomControl& control, TScrollBarKind kind) {
    return kind == sbHorizontal ? *control.horizontalScrollBar() : *control.verticalScrollBar();
}

/// Qt's own maximum is the last position, and leaves the page out.
int Overhang(int page) { return std::max(page - 1, 0); }

void SetRangeAndPage(QScrollBar& bar, int min, int max, int page) {
    bar.setPageStep(std::clamp(page, 0, std::max(max - min + 1, 0)));
    bar.setRange(min, max - Overhang(bar.pageStep()));
}

}  // namespace

void ScrollBarSetRange(TCustomControl& control, TScrollBarKind kind, int min, int max) {
    QScrollBar& bar = BarOf(control, kind);
    SetRangeAndPage(bar, min, max, bar.pageStep());
}

void ScrollBarSetPage(TCustomControl& control, TScrollBarKind kind, int page) {
    QScrollBar& bar = BarOf(control, kind);
    SetRangeAndPage(bar, bar.minimum(), bar.maximum() + Overhang(bar.pageStep()), page);
}

void ScrollBarSetPosition(TCustomControl& control, TScrollBarKind kind, int position) {
    BarOf(control, kind).setValue(position);
}

void ScrollBarEnableArrows(TCustomControl& control, TScrollBarKind kind, bool enable) {
    BarOf(control, kind).setEnabled(enable);
}

void ScrollBarShow(TCustomControl& control, TScrollBarKind kind, bool show) {
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    kind == sbHorizontal ? control.setHorizontalScrollBarPolicy(policy) : control.setVerticalScrollBarPolicy(policy);
}

}  // namespace reelpost::image
