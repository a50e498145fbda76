#include "image/views/scroll_bars.h"

#include <QScrollBar>

namespace reelpost::image {
namespace {

QScrollBar& BarOf(TCustomControl& control, TScrollBarKind kind) {
    return kind == sbHorizontal ? *control.horizontalScrollBar() : *control.verticalScrollBar();
}

/// Plain areas without relief, with the style's own arrows.
constexpr char kFlatBars[] = R"(
    QScrollBar { background: palette(window); border: none; }
    QScrollBar:vertical { width: 16px; margin: 16px 0; }
    QScrollBar:horizontal { height: 16px; margin: 0 16px; }
    QScrollBar::handle { background: palette(mid); border: none; }
    QScrollBar::handle:hover { background: palette(dark); }
    QScrollBar::handle:vertical { min-height: 16px; }
    QScrollBar::handle:horizontal { min-width: 16px; }
    QScrollBar::add-line, QScrollBar::sub-line { background: palette(button); border: none; subcontrol-origin: margin; }
    QScrollBar::add-line:vertical { height: 16px; subcontrol-position: bottom; }
    QScrollBar::sub-line:vertical { height: 16px; subcontrol-position: top; }
    QScrollBar::add-line:horizontal { width: 16px; subcontrol-position: right; }
    QScrollBar::sub-line:horizontal { width: 16px; subcontrol-position: left; }
    QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)";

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

void ScrollBarSetFlat(TCustomControl& control, bool flat) {
    for (const TScrollBarKind kind : {sbHorizontal, sbVertical})
        BarOf(control, kind).setStyleSheet(flat ? kFlatBars : "");
}

}  // namespace reelpost::image
