#include "unicode/controls/label.h"

#include <QPainter>

#include "unicode/controls/canvas_text.h"

namespace reelpost::unicode {

namespace {
constexpr int kPreferredLineLength = 60;
}

TUniLabel::TUniLabel(QWidget* parent) : ClickableControl(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TUniLabel::SetWordWrap(bool wrap) {
    word_wrap_ = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    Rearrange();
}

void TUniLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    update();
}

void TUniLabel::SetShowAccelChar(bool show) {
    show_accel_char_ = show;
    Rearrange();
}

void TUniLabel::SetFocusControl(QWidget* control) {
    focus_control_ = control;
    Rearrange();
}

void TUniLabel::Rearrange() {
    ListenForHotKey(show_accel_char_ && focus_control_);
    setAccessibleName(CaptionProperty());
    updateGeometry();
    update();
}

bool TUniLabel::DialogChar() {
    if (focus_control_ && focus_control_->isVisible()) focus_control_->setFocus(Qt::ShortcutFocusReason);
    return true;
}

TTextFlags TUniLabel::Flags() const {
    TTextFlags flags = TextFlags(alignment_) + TTextFlags{dtExpandTabs};
    flags.Set(dtWordBreak, word_wrap_);
    flags.Set(dtNoPrefix, !show_accel_char_);
    return flags;
}

TSize TUniLabel::Measure(int width) const {
    std::u16string text = GetWideLabelText();
    // Even nothing takes one line.
    if (text.empty() || (show_accel_char_ && text == u"&")) text += u' ';
    TCanvas canvas;
    canvas.Font = CurrentFont();
    return canvas.MeasureText(text, width, Flags());
}

QSize TUniLabel::sizeHint() const {
    const TSize size = Measure(kPreferredLineLength * fontMetrics().averageCharWidth());
    return {size.Width + 1, size.Height};
}

void TUniLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(painter);
    canvas.Font = CurrentFont(foregroundRole());
    const int top = std::max(0, (height() - heightForWidth(width())) / 2);
    DrawCaption(canvas, GetWideLabelText(), {0, top, width(), height()}, Flags(), isEnabled());
}

}  // namespace reelpost::unicode
