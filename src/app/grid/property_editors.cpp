#include "app/grid/property_editors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include "app/widgets/format_text_form.h"
#include "app/widgets/icons.h"
#include "app/widgets/image_file_dialog.h"
#include "app/widgets/input_text_form.h"
#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/dialogs.h"

namespace reelpost::app {

void DrawSwatch(TCanvas& canvas, const TRect& cell, TColor color) {
    canvas.Pen = {.Color = clBlack};
    canvas.Brush = {.Color = color};
    canvas.Rectangle(
        TRect::At({cell.Left + PropertyEditor::kTextInset, cell.Top + (cell.Height() - 14) / 2}, {12, 14}));
}

void PropertyEditor::Bind(tree::PLazyNode node) {
    node_ = node;
    if (Field() != nullptr) ShowField(*Field());
}

void PropertyEditor::PlaceEditor() {
    if (node_ == nullptr) return;
    TRect cell = grid_.GetCellRect(node_, TLazyPropertyTree::kValueColumn, /*text_only=*/false, /*unclipped=*/true);
    // The last row and column of pixels are the grid's lines.
    EditorWidget().setGeometry(cell.IsEmpty() ? QRect() : ToQRect(cell).adjusted(0, 0, -1, -1));
}

void PropertyEditor::ApplyText(const std::u16string& text) {
    if (Field() == nullptr || text == FieldDisplayText(*Field())) return;
    Guarded([&] { grid_.DoNewText(node_, TLazyPropertyTree::kValueColumn, text); });
    Bind(node_);
}

TTreePropertyEdit::TTreePropertyEdit(TLazyPropertyTree& grid, QWidget* parent)
    : TUniEdit(parent), PropertyEditor(grid) {
    setFrame(false);
}

void TTreePropertyEdit::CommitEdit() {
    const QScopedValueRollback committing(commit_on_exit_, false);
    ApplyText(Text());
    grid_.setFocus();
}

void TTreePropertyEdit::CancelEdit() {
    if (Field() != nullptr) ShowField(*Field());
    grid_.setFocus();
}

// Here, since Qt moves the focus on Tab before any key handler runs.
bool TTreePropertyEdit::event(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return TUniEdit::event(event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    const bool extend = key.modifiers().testFlag(Qt::ShiftModifier);
    switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter: CommitEdit(); break;
        case Qt::Key_Escape: CancelEdit(); break;
        case Qt::Key_Up: cursorBackward(extend); break;
        case Qt::Key_Down: cursorForward(extend); break;
        default: return TUniEdit::event(event);
    }
    event->accept();
    return true;
}

void TTreePropertyEdit::focusOutEvent(QFocusEvent* event) {
    TUniEdit::focusOutEvent(event);
    if (!commit_on_exit_ || event->reason() == Qt::PopupFocusReason) return;
    const QScopedValueRollback committing(commit_on_exit_, false);
    ApplyText(Text());
}

TTreePropertyCombo::TTreePropertyCombo(TLazyPropertyTree& grid) : TUniComboBox(grid.viewport()), PropertyEditor(grid) {
    setFrame(false);
    OnChange = [this] { ApplyText(Text()); };
}

void TTreePropertyCombo::ShowField(const TField& field) {
    Items().Clear();
    for (const std::u16string& choice : field.Choices) Items().Add(choice);
    SetItemIndex(std::get<int32_t>(field.Value));
}

DialogPropertyEditor::DialogPropertyEditor(TLazyPropertyTree& grid, int text_left)
    : QWidget(grid.viewport()),
      PropertyEditor(grid),
      edit_(new unicode::TUniEdit(this)),
      button_(new unicode::TUniSpeedButton(this)),
      text_left_(text_left) {
    edit_->setReadOnly(true);
    edit_->setFrame(false);
    setFocusProxy(edit_);
    button_->setIcon(Icon("ellipsis"));
    button_->setIconSize({10, 10});
    button_->OnClick = [this] { ButtonClick(); };
}

void DialogPropertyEditor::ShowField(const TField& field) {
    edit_->SetText(FieldDisplayText(field));
    edit_->SetSelStart(0);
    update();
}

void DialogPropertyEditor::ButtonClick() {
    if (Field() == nullptr) return;
    const std::optional<std::u16string> text = AskForText(FieldDisplayText(*Field()));
    if (!text) return;
    ApplyText(*text);
    grid_.setFocus();
}

void DialogPropertyEditor::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), ToQColor(grid_.Color())); }

void DialogPropertyEditor::resizeEvent(QResizeEvent*) {
    edit_->setGeometry(text_left_, 0, width() - kButtonWidth - text_left_, height());
    button_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

void DialogPropertyEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    grid_.setFocus();
}

std::optional<std::u16string> TTreePropertyColor::AskForText(const std::u16string& text) {
    const std::optional<TColor> color = unicode::ChooseColor(this, TextToColor(text));
    return color ? std::optional(ColorToText(*color)) : std::nullopt;
}

void TTreePropertyColor::paintEvent(QPaintEvent* event) {
    DialogPropertyEditor::paintEvent(event);
    if (Field() == nullptr) return;
    QPainter painter(this);
    TCanvas canvas(painter);
    DrawSwatch(canvas, ToRect(rect()), std::get<int32_t>(Field()->Value));
}

std::optional<std::u16string> TTreePropertyString::AskForText(const std::u16string& text) {
    TFormInputText dialog(this);
    dialog.Text = text;
    return dialog.ShowModal() == mrOk ? std::optional(dialog.Text) : std::nullopt;
}

std::optional<std::u16string> TTreePropertyFile::AskForText(const std::u16string&) { return ChooseImageFile(this); }

std::optional<std::u16string> TTreePropertyFormatText::AskForText(const std::u16string& text) {
    TFormAddFormatText dialog(this);
    dialog.LoadXml(text);
    return dialog.ShowModal() == mrOk ? dialog.GetXml() : std::nullopt;
}

}  // namespace reelpost::app
