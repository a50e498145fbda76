#include "tree/input/string_edit_link.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "tree/lazy_string_tree.h"
#include "tree/view/cell_layout.h"

namespace reelpost::tree {

namespace {

constexpr int kMinEditorWidth = 30;
/// By `TAlignment`.
constexpr Qt::AlignmentFlag kAlignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};

}  // namespace

TTreeEdit::TTreeEdit(TStringEditLink& link) : link_(&link) {
    document()->setDocumentMargin(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (IsLinked() && !isHidden() && !link_->tree_->HasOption(toGridExtensions)) Guarded([&] { FitWidthToText(); });
    });
}

TTreeEdit::~TTreeEdit() {
    if (IsLinked()) Guarded([&] { Finish(link_->tree_->HasOption(toAutoAcceptEditChange)); });
}

bool TTreeEdit::IsLinked() const { return link_ != nullptr && link_->tree_ != nullptr && !link_->stopping_; }

void TTreeEdit::Load(const std::u16string& text, bool multiline) {
    multiline_ = multiline;
    line_break_ = text.find(u"\r\n") != text.npos ? "\r\n" : "\n";
    setLineWrapMode(multiline ? WidgetWidth : NoWrap);
    setVerticalScrollBarPolicy(multiline ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setPlainText(ToQString(text));
    document()->setModified(false);
}

std::u16string TTreeEdit::Text() const {
    // The plain text would have lost its no-break spaces.
    return ToWide(document()->toRawText().replace(QChar::ParagraphSeparator, line_break_));
}

void TTreeEdit::FitWidthToText() {
    if (!IsLinked() || multiline_) return;
    const int text_width = fontMetrics().size(0, toPlainText()).width() + cursorWidth();
    const TAlignment anchor = link_->alignment_ == taRightJustify ? taRightJustify : taLeftJustify;
    link_->PlaceEditor(CellLayout::Aligned(ToRect(geometry()), text_width + 2 * link_->tree_->TextMargin(), anchor));
}

void TTreeEdit::ReleaseEditor() {
    link_ = nullptr;
    hide();
    deleteLater();
}

void TTreeEdit::Finish(bool commit) { commit ? link_->tree_->FinishEditing() : link_->tree_->AbortEditing(); }

bool TTreeEdit::event(QEvent* event) {
    // A window's own shortcuts for these must not take them from the editor.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return event->accept(), true;
    }
    return QPlainTextEdit::event(event);
}

void TTreeEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape || (enter && (!multiline_ || event->modifiers().testFlag(Qt::ControlModifier)))) {
        if (IsLinked()) Guarded([&] { Finish(/*commit=*/enter); });
    } else if (!multiline_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        QKeyEvent sideways(QEvent::KeyPress, key == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right, event->modifiers());
        QPlainTextEdit::keyPressEvent(&sideways);
    } else if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        QPlainTextEdit::keyPressEvent(event);
    }
    // What is left over would reach the tree and move its focus.
    event->accept();
}

void TTreeEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (!IsLinked() || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    const TCustomLazyStringTree& tree = *link_->tree_;
    const bool pressed_in_tree = reason == Qt::MouseFocusReason && tree.hasFocus();
    // The press that follows commits by itself, and is dropped when that fails.
    if (pressed_in_tree && tree.viewport()->underMouse() && QApplication::mouseButtons() == Qt::LeftButton) return;
    Guarded([&] { Finish(pressed_in_tree || tree.HasOption(toAutoAcceptEditChange)); });
}

TStringEditLink::TStringEditLink() : edit_(new TTreeEdit(*this)) {}

TStringEditLink::~TStringEditLink() {
    if (edit_) edit_->ReleaseEditor();
}

bool TStringEditLink::SetupEdit(TBaseLazyTree& tree, PLazyNode node, TColumnIndex column) {
    tree_ = dynamic_cast<TCustomLazyStringTree*>(&tree);
    if (tree_ == nullptr || !edit_) return false;
    node_ = node;
    column_ = column;
    const CellTextInfo cell = tree.GetCellTextInfo(node, column);
    const CellLayout::Flow flow = CellLayout(tree).FlowOf(column);
    alignment_ = flow.alignment;

    edit_->setParent(tree.viewport());
    edit_->hide();
    edit_->setFont(ToQFont(cell.Font));
    edit_->setFrameStyle(tree.States().Has(tsUseThemes) ? QFrame::StyledPanel | int{QFrame::Sunken}
                                                        : QFrame::Box | int{QFrame::Plain});
    edit_->setLayoutDirection(flow.bidi_mode == bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
    edit_->document()->setDefaultTextOption(QTextOption(kAlignments[alignment_] | Qt::AlignAbsolute));
    edit_->Load(cell.Text, node->States.Has(nsMultiline));
    return true;
}

bool TStringEditLink::StartEdit() {
    if (stopping_ || !edit_) return false;
    edit_->show();
    edit_->selectAll();
    edit_->setFocus();
    return true;
}

bool TStringEditLink::CommitEdit() {
    if (std::exchange(stopping_, true)) return false;
    try {
        if (edit_ && edit_->document()->isModified()) tree_->SetCellText(node_, column_, edit_->Text());
    } catch (...) {
        stopping_ = false;
        throw;
    }
    Close();
    return true;
}

bool TStringEditLink::AbandonEdit() {
    if (std::exchange(stopping_, true)) return false;
    Close();
    return true;
}

void TStringEditLink::Close() {
    if (!edit_) return;
    // Hiding alone would pass the focus to whatever follows the tree.
    if (edit_->hasFocus() && !tree_->IsDestroying()) tree_->setFocus();
    edit_->hide();
    edit_->link_ = nullptr;
}

TRect TStringEditLink::EditorBounds() const { return edit_ ? ToRect(edit_->geometry()) : TRect{}; }

void TStringEditLink::ForwardMessage(QEvent& event) {
    if (edit_) QCoreApplication::sendEvent(edit_, &event);
}

void TStringEditLink::PlaceEditor(TRect rect) {
    if (stopping_ || !edit_ || tree_ == nullptr) return;
    rect.Left = std::max(rect.Left, 0);
    if (rect.Width() < kMinEditorWidth) {
        rect =
            CellLayout::Aligned(rect, kMinEditorWidth, alignment_ == taRightJustify ? taRightJustify : taLeftJustify);
    }
    rect.Right = std::min(rect.Right, tree_->ClientWidth());
    edit_->setGeometry(ToQRect(rect));

    // The text stays where the cell showed it.
    const int frame = edit_->frameWidth();
    const int top = edit_->multiline_ ? 0 : (rect.Height() - edit_->fontMetrics().height()) / 2 - frame;
    edit_->setViewportMargins(std::max(tree_->TextMargin() - frame, 0), std::max(top, 0), 0, 0);
}

}  // namespace reelpost::tree
