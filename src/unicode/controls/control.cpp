#include "unicode/controls/control.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QScreen>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/hint_window.h"
#include "platform/gui/message_box.h"
#include "unicode/controls/form.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

std::u16string WideShortHint(std::u16string_view hint) { return std::u16string(hint.substr(0, hint.find(u'|'))); }

std::u16string WideLongHint(std::u16string_view hint) { return std::u16string(hint.substr(hint.find(u'|') + 1)); }

std::u16string ChainWideHint(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        const auto* control = dynamic_cast<const UniControl*>(widget);
        if (control != nullptr && !control->Hint().empty()) return control->Hint();
    }
    return {};
}

void Fire(const std::function<void()>& event) {
    if (event) Guarded(event);
}

void UniControl::SetCaption(std::u16string_view caption) {
    if (caption == Caption()) return;
    caption_ = caption;
    ShowCaption(caption_);
    if (OnTextChanged) OnTextChanged();
}

void UniControl::ListenForHotKey(bool listen) {
    Widget().releaseShortcut(hot_key_id_);
    const QKeySequence key = QKeySequence::mnemonic(QtCaption(Caption()));
    hot_key_id_ = listen && !key.isEmpty() ? Widget().grabShortcut(key) : 0;
}

bool UniControl::RouteEvent(QEvent& event) {
    if (event.type() == QEvent::ToolTip) {
        ShowHint(static_cast<QHelpEvent&>(event).globalPos());
        return true;
    }
    bool used = event.type() == QEvent::Shortcut;
    if (used) Guarded([&] { used = DialogChar(); });
    return used;
}

void UniControl::ShowHint(const QPoint& screen_position) {
    if (ActiveHintWindow() != nullptr) return;
    THintInfo info{.HintStr = WideShortHint(ChainWideHint(&Widget())),
                   .CursorRect = ToRect(Widget().rect()),
                   .HintPos = ToPoint(screen_position) + TPoint{0, 20},
                   .HintMaxWidth = Widget().screen()->geometry().width() / 2};
    const bool has_short_cut = Action() != nullptr && !Action()->State().ShortCut.isEmpty();
    if (!info.HintStr.empty() && has_short_cut && UnicodeApplication().HintShortCuts) {
        info.HintStr += u" (" + ShortCutToWideText(Action()->State().ShortCut) + u")";
    }
    ActivateHint(Widget(), info);
}

TFont UniControl::CurrentFont(QPalette::ColorRole role) const {
    TFont font = ToFont(Widget().font());
    font.Color = ToColor(Widget().palette().color(role));
    return font;
}

TTextFlags UniControl::TextFlags(TAlignment alignment) const {
    const bool from_right = Widget().isRightToLeft();
    alignment = MirroredFor(from_right ? bdRightToLeft : bdLeftToRight, alignment);
    TTextFlags flags;
    flags.Set(dtRtlReading, from_right);
    flags.Set(dtRight, alignment == taRightJustify);
    flags.Set(dtCenter, alignment == taCenter);
    return flags;
}

void UniControl::ActionChange(const ActionState& state, const ActionState* before) {
    QWidget& widget = Widget();
    if (before == nullptr || state.Enabled != before->Enabled) widget.setEnabled(state.Enabled);
    if (state.Visible != (before == nullptr || before->Visible)) SetVisible(state.Visible);
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (button == nullptr || (before != nullptr && state.Checked == before->Checked)) return;
    // Following the action is no click.
    const QSignalBlocker quiet(button);
    button->setChecked(state.Checked);
}

bool UniControl::HasDefaultCaption() const { return Caption().empty() || CaptionProperty() == Widget().objectName(); }

void ClickableControl::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void ClickableControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) Guarded([&] { Click(); });
}

}  // namespace reelpost::unicode
