#include "unicode/controls/glyph_buttons.h"

#include <QPainter>
#include <QStyleOption>

#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/canvas_text.h"

namespace reelpost::unicode {

GlyphPlaces LayoutGlyphButton(const TRect& client, TSize glyph, TSize text, GlyphArrangement arrangement,
                              bool right_to_left) {
    auto [layout, margin, spacing] = arrangement;
    const bool beside = layout == blGlyphLeft || layout == blGlyphRight;
    const bool reversed = (layout == blGlyphRight || layout == blGlyphBottom) != (beside && right_to_left);
    const auto along = [&](TSize size) { return beside ? size.Width : size.Height; };
    const auto across = [&](TSize size) { return beside ? size.Height : size.Width; };

    const int room = along(client.Size()), spare = room - along(glyph) - along(text);
    if (text.Width == 0 || glyph.Width == 0) spacing = 0;
    if (margin == -1 && spacing == -1) spacing = margin = spare / 3;
    if (margin == -1) margin = (spare - spacing + 1) / 2;
    if (spacing == -1) spacing = (spare - margin) / 2;

    const auto place = [&](TSize size, int distance) {
        const int main = reversed ? room - distance - along(size) : distance,
                  cross = (across(client.Size()) - across(size) + 1) / 2;
        return client.TopLeft() + (beside ? TPoint{main, cross} : TPoint{cross, main});
    };
    return {place(glyph, margin), TRect::At(place(text, margin + along(glyph) + spacing), text)};
}

void GlyphButton::SetGlyph(const TBitmap& strip, int count) {
    strip_ = strip;
    glyph_count_ = std::clamp(count, 1, 4);
    SetArrangement(arrangement_);
}

void GlyphButton::SetArrangement(const GlyphArrangement& arrangement) {
    arrangement_ = arrangement;
    updateGeometry();
    update();
}

void GlyphButton::SetWordWrap(bool wrap) {
    word_wrap_ = wrap;
    update();
}

TButtonState GlyphButton::State() const {
    return !isEnabled() ? bsDisabled : isDown() ? bsDown : isChecked() ? bsExclusive : bsUp;
}

TSize GlyphButton::GlyphSize() const {
    if (!strip_.Empty()) return {strip_.LogicalSize().Width / glyph_count_, strip_.LogicalSize().Height};
    return icon().isNull() ? TSize{} : TSize{iconSize().width(), iconSize().height()};
}

TTextFlags GlyphButton::CaptionFlags() const {
    return TextFlags(taCenter) + (word_wrap_ ? TTextFlags{dtWordBreak, dtNoClip} : TTextFlags{dtNoClip});
}

TSize GlyphButton::CaptionSize(int width) const {
    TCanvas measure;
    measure.Font = CurrentFont();
    return Caption().empty() ? TSize{} : measure.MeasureText(Caption(), width - GlyphSize().Width - 3, CaptionFlags());
}

QSize GlyphButton::sizeHint() const {
    const TSize glyph = GlyphSize(), text = CaptionSize(QWIDGETSIZE_MAX);
    const int gap = glyph.Width > 0 && text.Width > 0 ? std::max(arrangement_.Spacing, 0) : 0;
    const QSize content = arrangement_.Layout <= blGlyphRight
                              ? QSize(glyph.Width + gap + text.Width, std::max(glyph.Height, text.Height))
                              : QSize(std::max(glyph.Width, text.Width), glyph.Height + gap + text.Height);
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content + QSize(text.Width > 0 ? 12 : 0, 0), this);
}

TRect GlyphButton::PaintFace(QPainter& painter) {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = {};
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    return ToRect(style()->subElementRect(QStyle::SE_PushButtonContents, &option, this));
}

void GlyphButton::PaintButtonGlyph(TCanvas& canvas, TPoint position) const {
    const TRect place = TRect::At(position, GlyphSize());
    if (place.IsEmpty()) return;
    const int image = strip_.Empty() || State() >= glyph_count_ ? bsUp : State();
    QIcon glyph = icon();
    if (!strip_.Empty()) {
        TBitmap cut(Round(place.Width() * strip_.Scale()), strip_.Height());
        cut.SetHasAlpha(true);
        cut.SetScale(strip_.Scale());
        cut.Canvas().Draw(-image * place.Width(), 0, strip_);
        glyph = QPixmap::fromImage(ToQImage(cut));
    }
    const QIcon::Mode mode = State() == bsDisabled && image != bsDisabled ? QIcon::Disabled : QIcon::Normal;
    canvas.Paint(place, [&](QPainter& painter) { glyph.paint(&painter, ToQRect(place), Qt::AlignCenter, mode); });
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TRect client = PaintFace(painter).Moved(isDown() || isChecked() ? 1 : 0, 0);
    const GlyphPlaces places =
        LayoutGlyphButton(client, GlyphSize(), CaptionSize(client.Width()), arrangement_, isRightToLeft());
    TCanvas canvas(painter);
    canvas.Font = CurrentFont(QPalette::ButtonText);
    PaintButtonGlyph(canvas, places.glyph);
    DrawCaption(canvas, Caption(), places.text, CaptionFlags(), isEnabled());
}

void TUniBitBtn::SetKind(TBitBtnKind kind) {
    constexpr std::pair<std::u16string_view, TModalResult> kKinds[] = {
        {u"", mrNone}, {u"OK", mrOk}, {u"Cancel", mrCancel}, {u"&Yes", mrYes}, {u"&No", mrNo}};
    if (kind == bkCustom) return;
    SetCaption(kKinds[kind].first);
    ModalResult = kKinds[kind].second;
    setDefault(kind == bkOK || kind == bkYes);
    Cancel = kind == bkCancel || kind == bkNo;
}

TUniSpeedButton::TUniSpeedButton(QWidget* parent) : GlyphButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TUniSpeedButton::SetGroupIndex(int index) {
    group_index_ = index;
    setCheckable(index != 0);
}

void TUniSpeedButton::SetDown(bool down) {
    if (group_index_ == 0 || (!down && !AllowAllUp)) return;
    setChecked(down);
    if (!down || parentWidget() == nullptr) return;
    for (auto* other : parentWidget()->findChildren<TUniSpeedButton*>(Qt::FindDirectChildrenOnly)) {
        if (other != this && other->group_index_ == group_index_) other->setChecked(false);
    }
}

TRect TUniSpeedButton::PaintFace(QPainter& painter) {
    if (!isFlat()) return GlyphButton::PaintFace(painter);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state |= QStyle::State_AutoRaise | QStyle::State_Raised;
    if (isDown() || isChecked() || (isEnabled() && underMouse()))
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    return ToRect(rect()).Inflated(-1, -1);
}

}  // namespace reelpost::unicode
