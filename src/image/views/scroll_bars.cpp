#include "image/views/scroll_bars.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace reelpost::image {
namespace {

QScrollBar& BarOf(TCustomControl& control, TScrollBarKind kind) {
    return kind == sbHorizontal ? *control.horizontalScrollBar() : *control.verticalScrollBar();
}

/// Draws scroll bars as plain areas without relief: a groove, a filled box and bare arrows.
class FlatScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        const QPalette& colors = bar->palette;
        painter->fillRect(bar->rect, colors.window());
        const QRect box = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        const bool over = bar->activeSubControls & SC_ScrollBarSlider;
        painter->fillRect(box, over || bar->state & State_Sunken ? colors.dark() : colors.mid());
        const bool vertical = bar->orientation == Qt::Vertical;
        for (const auto& [part, arrow] :
             {std::pair{SC_ScrollBarSubLine, vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft},
              {SC_ScrollBarAddLine, vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight}}) {
            QStyleOption arrow_option = *bar;
            arrow_option.rect = subControlRect(control, bar, part, widget);
            arrow_option.state &= ~(State_Sunken | State_MouseOver);
            if (!(bar->state & State_Enabled)) arrow_option.palette.setCurrentColorGroup(QPalette::Disabled);
            drawPrimitive(arrow, &arrow_option, painter, widget);
        }
    }
};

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
    // One for the whole program, made and kept on the GUI thread.
    static const QPointer<FlatScrollBarStyle> style = [] {
        auto* made = new FlatScrollBarStyle;
        made->setParent(qApp);
        return made;
    }();
    for (const TScrollBarKind kind : {sbHorizontal, sbVertical}) BarOf(control, kind).setStyle(flat ? style : nullptr);
}

}  // namespace reelpost::image
