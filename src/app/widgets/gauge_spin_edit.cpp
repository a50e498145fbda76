#include "app/widgets/gauge_spin_edit.h"

#include <QKeyEvent>
#include <QMenu>
#include <cmath>

#include "app/widgets/icons.h"
#include "app/widgets/spin_gauge.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

constexpr int kArrowsWidth = 15, kDropButtonWidth = 17;

bool IsDigit(char16_t character) { return character >= u'0' && character <= u'9'; }

}  // namespace

TGaugeSpinEdit::TGaugeSpinEdit(QWidget* parent)
    : TUniEdit(parent),
      up_down_(new unicode::TUniUpDown(this)),
      drop_button_(new unicode::TUniSpeedButton(this)),
      gauge_(new TSpinGauge(*this)),
      popup_(new TPopupForm(this)) {
    // The arrows rest between their ends, so that their position tells which one was clicked.
    up_down_->Max = 2;
    up_down_->SetPosition(1);
    up_down_->OnClick = [this] {
        const int direction = up_down_->Position() - 1;
        up_down_->SetPosition(1);
        Step(direction);
    };
    up_down_->setCursor(Qt::ArrowCursor);
    drop_button_->setCursor(Qt::ArrowCursor);
    drop_button_->setIconSize({9, 9});
    drop_button_->installEventFilter(this);
    SetTrackBarOrientation(trHorizontal);
    connect(this, &QLineEdit::textEdited, this, &TGaugeSpinEdit::Typed);
    SetText(FormatValue(0));
    PlaceParts();
}

std::u16string TGaugeSpinEdit::FormatValue(double value) const {
    const std::u16string number = ToUtf16(precision_ < 0 ? FloatToStr(value, 4) : FloatToFixedStr(value, precision_));
    return unit_.empty() ? number : number + u' ' + unit_;
}

std::u16string TGaugeSpinEdit::StripUnit(const std::u16string& text) const {
    if (unit_.empty()) return text;
    // The unit may also occur in the number, as "E" does in an exponent.
    if (text.ends_with(u' ' + unit_)) return ToWide(ToQString(text).chopped(unit_.size()).trimmed());
    const size_t unit = text.find(unit_), blank = text.find(u' ');
    if (unit != text.npos && unit >= 2) return ToWide(ToQString(text).left(unit).trimmed());
    return blank == 0 ? text : text.substr(0, blank);
}

std::optional<double> TGaugeSpinEdit::ParseValue(const std::u16string& text) const {
    const std::u16string bare = StripUnit(text);
    if (bare.empty() || bare == u"-") return 0;
    // The general format writes exponents, which the lenient reading below would break.
    if (const auto exact = TryStrToFloat(ToUtf8(bare)); exact && std::isfinite(*exact)) return exact;
    std::string number;
    for (const char16_t character : bare) {
        if (character == u' ') continue;
        number += IsDigit(character) || character == u'-' ? char(character) : '.';
    }
    if (number.starts_with('.')) number = std::string("0").append(number);
    if (number.ends_with('.')) number += '0';
    return TryStrToFloat(number);
}

double TGaugeSpinEdit::Value() {
    if (const auto value = ParseValue(Text()); value && !Text().empty()) return *value;
    SetText(FormatValue(min_value_));
    return min_value_;
}

double TGaugeSpinEdit::Clamped(double value) const {
    return min_value_ == max_value_ ? value : std::max(min_value_, std::min(value, max_value_));
}

void TGaugeSpinEdit::SetValue(double value) {
    const double before = Value();
    SetText(FormatValue(Clamped(value)));
    if (value != before) Changed();
}

void TGaugeSpinEdit::Changed() {
    gauge_->update();
    popup_->SetFraction((ShownValue() - GaugeRange().low) / GaugeRange().Span());
    unicode::Fire(OnChange);
}

void TGaugeSpinEdit::SetMinValue(double bound) {
    if (std::exchange(min_value_, bound) == bound) return;
    SetValue(std::max(Value(), bound));
    gauge_->update();
}

void TGaugeSpinEdit::SetMaxValue(double bound) {
    if (std::exchange(max_value_, bound) == bound) return;
    SetValue(std::min(Value(), bound));
    gauge_->update();
}

void TGaugeSpinEdit::SetPrecision(int precision) {
    precision_ = std::clamp(precision, -1, 6);
    SetValue(Value());
}

void TGaugeSpinEdit::SetValueUnit(std::u16string unit) {
    const double value = Value();
    unit_ = std::move(unit);
    SetText(FormatValue(value));
}

void TGaugeSpinEdit::SetGauge(const GaugeSettings& settings) {
    gauge_settings_ = settings;
    PlaceParts();
    gauge_->update();
}

void TGaugeSpinEdit::SetTrackBarEnabled(bool enabled) {
    drop_button_->setVisible(enabled);
    PlaceParts();
}

void TGaugeSpinEdit::SetTrackBarOrientation(TTrackBarOrientation orientation) {
    orientation_ = orientation;
    drop_button_->setIcon(Icon(orientation == trVertical ? "DropLeft" : "DropDown"));
}

TGaugeSpinEdit::Range TGaugeSpinEdit::GaugeRange() const {
    const Range own{gauge_settings_.GaugeMinValue, gauge_settings_.GaugeMaxValue};
    return own.low == 0 && own.high == 0 ? Range{min_value_, max_value_} : own;
}

void TGaugeSpinEdit::PlaceParts() {
    const int strip = gauge_settings_.GuageHeight + 2;
    const int buttons = kArrowsWidth + (TrackBarEnabled() ? kDropButtonWidth : 0);
    setTextMargins(0, 0, buttons, strip);
    setMinimumHeight(fontMetrics().height() * 5 / 4 + strip + 5);
    const int left = width() - buttons - 2, button_height = height() - strip - 4;
    up_down_->setGeometry(left, 2, kArrowsWidth, button_height);
    drop_button_->setGeometry(left + kArrowsWidth, 2, kDropButtonWidth, button_height);
    gauge_->setGeometry(2, height() - strip - 2, width() - 4, strip);
}

void TGaugeSpinEdit::Step(int direction) {
    setFocus();
    SetValue(Clamped(Value() + direction * Increment));
    EndDrag();
}

void TGaugeSpinEdit::Typed() {
    const std::u16string number = StripUnit(Text());
    if (!unit_.empty() && !number.empty() && IsDigit(number.back())) {
        const int caret = cursorPosition();
        SetText(FormatValue(ShownValue()));
        setCursorPosition(caret);
    }
    Changed();
}

void TGaugeSpinEdit::BeginDrag() {
    setFocus();
    deselect();
}

void TGaugeSpinEdit::DragTo(double fraction) {
    const double value = GaugeRange().low + GaugeRange().Span() * fraction, step = gauge_settings_.IncrementGauge;
    SetValue(step > 0 ? std::nearbyint(value / step) * step : value);
}

void TGaugeSpinEdit::EndDrag() {
    if (AutoSelect) selectAll();
}

void TGaugeSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) return Step(event->key() == Qt::Key_Up ? 1 : -1);
    if (EditorEnabled || !(event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste))) {
        TUniEdit::keyPressEvent(event);
    }
}

void TGaugeSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        const bool moves_text = action->objectName() == "edit-cut" || action->objectName() == "edit-paste";
        if (moves_text && !EditorEnabled) action->setEnabled(false);
    }
    menu->exec(event->globalPos());
}

void TGaugeSpinEdit::focusInEvent(QFocusEvent* event) {
    TUniEdit::focusInEvent(event);
    if (AutoSelect) selectAll();
}

void TGaugeSpinEdit::focusOutEvent(QFocusEvent* event) {
    if (const double value = Value(); value != Clamped(value)) SetValue(Clamped(value));
    TUniEdit::focusOutEvent(event);
}

bool TGaugeSpinEdit::eventFilter(QObject*, QEvent* event) {
    const auto mouse = [&] { return static_cast<QMouseEvent*>(event)->globalPosition().toPoint(); };
    const bool pressed = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (pressed && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool vertical = orientation_ == trVertical;
        popup_->SetFraction((Value() - GaugeRange().low) / GaugeRange().Span());
        popup_->PopUp(vertical ? Qt::Vertical : Qt::Horizontal, track_bar_width_,
                      drop_button_->mapToGlobal(QPoint(vertical ? drop_button_->width() : 0, drop_button_->height())),
                      mouse());
        BeginDrag();
    } else if (event->type() == QEvent::MouseMove && popup_->isVisible()) {
        DragTo(popup_->FractionAt(mouse()));
    } else if (event->type() == QEvent::MouseButtonRelease && popup_->isVisible()) {
        popup_->hide();
        EndDrag();
    } else {
        return false;
    }
    drop_button_->setDown(popup_->isVisible());
    return true;
}

}  // namespace reelpost::app
