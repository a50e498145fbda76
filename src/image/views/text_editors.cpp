#include "image/views/text_editors.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/base/code_page.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace mf = memo_format;

namespace {

constexpr size_t kRecordSize = sizeof(TMemoFormatRecord);

bool OnlyCtrl(TShiftState shift) { return shift == TShiftState{ssCtrl}; }

}  // namespace

TRasterTextControl::TRasterTextControl(QWidget* parent) : TCustomControl(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
}

void TRasterTextControl::Update() {
    TRasterTextMemo::Update();
    Invalidate();
}

void TRasterTextControl::Grow(int height) {
    if (height != this->height()) resize(width(), height);
}

// ==== Painting ====

void TRasterTextControl::PaintBackground(TBitmap& buffer) {
    const int w = buffer.Width(), h = buffer.Height();
    TCanvas& canvas = buffer.Canvas();
    if (BoxBrush.Style != bsSolid && BackgroundBitmap)
        canvas.CopyRect({0, 0, w, h}, *BackgroundBitmap, {x(), y(), x() + w, y() + h});
    if (BoxBrush.Style != bsClear) {
        canvas.Brush = BoxBrush;
        canvas.FillRect({0, 0, w, h});
    }
}

void TRasterTextControl::Paint(TCanvas& canvas) {
    const int w = ClientWidth(), h = ClientHeight();
    if (w <= 0 || h <= 0) return;
    if (back_buffer_.Width() != w || back_buffer_.Height() != h) back_buffer_ = TBitmap(w, h, pf24bit);
    PaintBackground(back_buffer_);
    {
        TRasterCanvas smooth(back_buffer_.Canvas(), false, true);
        PaintTo(smooth, 0, 0, int(std::trunc(w / Zoom)), int(std::trunc(h / Zoom)));
    }
    canvas.CopyRect({0, 0, w, h}, back_buffer_, {0, 0, w, h});
    if (hasFocus()) {
        const TRect caret = CaretRect();
        canvas.Brush = {.Color = clBlack, .Style = bsSolid};
        canvas.FillRect({caret.Left, caret.Top, caret.Left + 1, caret.Top + std::abs(caret.Height())});
    }
}

// ==== Mouse ====

void TRasterTextControl::DoCursorMoved() {
    if (OnCursorMoved) OnCursorMoved(this);
}

void TRasterTextControl::MouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    if (!hasFocus()) setFocus();
    if (button != mbLeft) return;
    pressed_ = true;
    if (shift.Has(ssDouble)) {
        SelectWordAtCaret();
        Update();
        return;
    }
    if (shift.Has(ssShift)) {
        PosFromPoint(last_press_.X, last_press_.Y);
        const int remembered = Caret();
        PosFromPoint(point.X, point.Y);
        if (Caret() != remembered) {
            ExtendSelection(remembered, shift);
            Update();
        }
        last_press_ = point;
    } else {
        last_press_ = point;
        ClearSelection();
        PosFromPoint(point.X, point.Y);
    }
    Update();
    DoCursorMoved();
}

void TRasterTextControl::MouseMove(TShiftState shift, TPoint point) {
    if (!pressed_ || !shift.Has(ssLeft)) {
        pressed_ = false;
        return;
    }
    ClearSelection();
    PosFromPoint(last_press_.X, last_press_.Y);
    const int remembered = Caret();
    PosFromPoint(point.X, point.Y);
    if (Caret() != remembered) {
        ExtendSelection(remembered, shift + TShiftState{ssShift});
        Update();
    }
    DoCursorMoved();
}

// ==== Keys ====

bool TRasterTextControl::EditingKey(const KeyStroke& key) {
    const int before = Caret();
    const bool ctrl = key.Shift.Has(ssCtrl);
    bool caret_key = true;
    switch (key.Key) {
        case Qt::Key_Backspace:
            if (SelStart() < SelEnd()) {
                DeleteSelection();
            } else if (Caret() > 0) {
                SetCaret(Caret() - 1);
                DeleteChar(Caret());
            }
            Update();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            InsertChar('\n');
            Update();
            return true;
        case Qt::Key_End: ctrl ? SetCaret(Length()) : LineEnd(); break;
        case Qt::Key_Home: ctrl ? SetCaret(0) : LineHome(); break;
        case Qt::Key_Left: ctrl ? WordLeft() : (void)CaretLeft(); break;
        case Qt::Key_Up: LineUp(); break;
        case Qt::Key_Right: ctrl ? WordRight() : (void)CaretRight(); break;
        case Qt::Key_Down: LineDown(); break;
        case Qt::Key_Insert: InsertMode = !InsertMode; return true;
        case Qt::Key_Delete:
            if (SelStart() < SelEnd())
                DeleteSelection();
            else
                DeleteChar(Caret());
            Update();
            return true;
        case Qt::Key_F1:
        case Qt::Key_F2:
            if (!key.Shift.Has(ssShift)) return false;
            key.Key == Qt::Key_F1 ? ShrinkFont() : GrowFont();
            Update();
            return true;
        // Tab stays in the memo and types nothing.
        case Qt::Key_Tab: return true;
        default: caret_key = false;
    }
    if (!caret_key) return false;
    if (Caret() != before) {
        GetCharFormat(Caret() - 1, CurrentFormat());
        ExtendSelection(before, key.Shift);
        Update();
    }
    return true;
}

bool TRasterTextControl::Shortcut(const KeyStroke& key) {
    if (!OnlyCtrl(key.Shift)) return false;
    switch (key.Key) {
        case Qt::Key_L: SetParagraphAlignment(0); break;
        case Qt::Key_E: SetParagraphAlignment(2); break;
        case Qt::Key_R: SetParagraphAlignment(1); break;
        case Qt::Key_J: SetParagraphAlignment(3); break;
        case Qt::Key_C: CopyToClipboard(); return true;
        case Qt::Key_X: CutToClipboard(); break;
        case Qt::Key_V:
            DeleteSelection();
            PasteFromClipboard();
            break;
        case Qt::Key_F: {
            if (UniformFormat()) return true;
            const TMemoFormatRecord& current = CurrentFormat();
            TFont font{.Name = DecodeCodePage(mf::Face(current), CodePage),
                       .Height = mf::Height(current),
                       .Style = mf::Style(current),
                       .Color = mf::Color(current)};
            bool chosen = false;
            if (OnChooseFont) {
                chosen = OnChooseFont(font);
            } else {
                const QFont picked = QFontDialog::getFont(&chosen, ToQFont(font), this);
                if (chosen) {
                    const TFont from_dialog = ToFont(picked);
                    font = {from_dialog.Name, from_dialog.Height, from_dialog.Style, font.Color};
                }
            }
            if (chosen) SetSelectionFont(font);
            break;
        }
        case Qt::Key_B: ToggleStyle(fsBold); break;
        case Qt::Key_I: ToggleStyle(fsItalic); break;
        case Qt::Key_U: ToggleStyle(fsUnderline); break;
        case Qt::Key_G: {
            if (UniformFormat()) return true;
            TColor color = mf::BackColor(CurrentFormat());
            bool chosen = false;
            if (OnChooseColor) {
                chosen = OnChooseColor(color);
            } else {
                const QColor picked = QColorDialog::getColor(ToQColor(color), this);
                chosen = picked.isValid();
                if (chosen) color = ToColor(picked);
            }
            if (chosen) SetSelectionBackColor(color);
            break;
        }
        default: return false;
    }
    Update();
    return true;
}

bool TRasterTextControl::KeyDown(const KeyStroke& key) {
    bool used = EditingKey(key);
    if (!used) used = Shortcut(key);
    if (OnKeyDown) {
        int code = int(key.Key);
        OnKeyDown(this, code, key.Shift);
        if (code == 0) used = true;
    }
    return used;
}

bool TRasterTextControl::KeyPress(char16_t character) {
    if (character >= 32 && character != 127) {
        DeleteSelection();
        if (!InsertMode) DeleteChar(Caret());
        const std::string bytes = EncodeCodePage(std::u16string(1, character), CodePage);
        for (const char c : bytes) InsertChar(c);
        Update();
    }
    Repaint();
    return true;
}

// ==== Clipboard ====

bool TRasterTextControl::CopyToClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    if (SelStart() >= SelEnd()) return true;
    const std::string_view selected = std::string_view(Text()).substr(SelStart(), SelEnd() - SelStart());
    std::string plain;
    for (const char c : selected) plain += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    QByteArray block(int(selected.size() + 1 + kRecordSize * selected.size()), '\0');
    std::copy(selected.begin(), selected.end(), block.begin());
    for (size_t k = 0; k < selected.size(); ++k) {
        const TMemoFormatRecord& record = Formats().at(size_t(Indexes().at(SelStart() + k)));
        std::copy(record.begin(), record.end(), block.begin() + qsizetype(selected.size() + 1 + kRecordSize * k));
    }
    auto* data = new QMimeData;
    data->setText(ToQString(DecodeCodePage(plain, CodePage)));
    data->setData(kTextMemoClipboardFormat, block);
    clipboard->setMimeData(data);
    return true;
}

void TRasterTextControl::CutToClipboard() {
    // Whatever the clipboard refused, the text stays.
    if (CopyToClipboard()) DeleteSelection();
}

void TRasterTextControl::PasteFromClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return;
    if (data->hasFormat(kTextMemoClipboardFormat)) {
        const QByteArray block = data->data(kTextMemoClipboardFormat);
        const qsizetype n = block.indexOf('\0');
        // A block without the format of every character holds nothing to paste.
        if (n < 0 || block.size() < n + 1 + qsizetype(kRecordSize) * n) return;
        for (qsizetype k = 0; k < n; ++k) {
            std::copy_n(block.begin() + n + 1 + qsizetype(kRecordSize) * k, kRecordSize, CurrentFormat().begin());
            InsertChar(block[k]);
        }
        return;
    }
    if (!data->hasText()) return;
    const std::string bytes = EncodeCodePage(ToWide(data->text()), CodePage);
    for (const char c : bytes) {
        if (c == '\0') break;
        if (c != '\r') InsertChar(c);
    }
}

// ==== The single-line editor ====

TRasterEdit::TRasterEdit(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

void TRasterEdit::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown) {
        int key = event->key();
        OnKeyDown(nullptr, key, ToShiftState(event->modifiers(), {}));
        if (key == 0) return event->accept();
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return event->accept();
    QLineEdit::keyPressEvent(event);
}

}  // namespace reelpost::image
