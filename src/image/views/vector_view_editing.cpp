// Texts and memos edited in place, over the objects they belong to.
#include <QLocale>
#include <cmath>

#include "image/views/vector_view.h"
#include "platform/base/code_page.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

constexpr uint8_t kDefaultCharSet = 1, kGreekCharSet = 161, kRussianCharSet = 204;

}  // namespace

uint8_t CharSetForLanguage(QLocale::Language language) {
    if (language == QLocale::Greek) return kGreekCharSet;
    if (language == QLocale::Russian) return kRussianCharSet;
    return kDefaultCharSet;
}

int CodePageForCharSet(uint8_t charset) {
    if (charset == kGreekCharSet) return 1253;
    if (charset == kRussianCharSet) return 1251;
    return kWindows1252;
}

namespace {

TFont ObjectFont(const TVectObject& record) {
    return FontFromLogFont(record.Font ? *record.Font : TLogFont{}, record.PenColor);
}

}  // namespace

void TImageVectorView::CreateEditors() {
    font_charset_ = CharSetForLanguage(QLocale::system().language());
    text_editor_ = new TRasterEdit(viewport());
    text_editor_->hide();
    text_editor_->OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { TextEditKeyDown(key, shift); };
    QObject::connect(text_editor_, &QLineEdit::textChanged, text_editor_, [this] { TextEditChange(); });
    memo_editor_ = new TRasterTextControl(viewport());
    memo_editor_->hide();
    memo_editor_->OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { MemoEditKeyDown(key, shift); };
}

int TImageVectorView::TextCodePage() const { return CodePageForCharSet(font_charset_); }

std::u16string TImageVectorView::AnsiText(std::string_view text) const { return DecodeCodePage(text, TextCodePage()); }

void TImageVectorView::SetDpiX(int dpi) {
    TImageView::SetDpiX(dpi);
    RefreshMeasureHint(-999999, -999999);
    Update();
}

void TImageVectorView::SetDpiY(int dpi) {
    TImageView::SetDpiY(dpi);
    RefreshMeasureHint(-999999, -999999);
    Update();
}

// ==== Opening and closing ====

void TImageVectorView::StartTextEdit(int handle) {
    TVectObject* o = handle >= 0 ? GetObjectRecord(handle) : nullptr;
    if (editing_handle_ >= 0 && editing_handle_ != handle) EndTextEdit();
    if (!o || !o->Editable || (o->Kind != vokText && o->Kind != vokMemo)) {
        editing_handle_ = -1;
        return;
    }
    editing_handle_ = handle;
    font_charset_ = CharSetForLanguage(QLocale::system().language());
    if (o->Kind == vokText) {
        UpdateTextEditor();
        text_before_edit_ = ToQString(AnsiText(o->Text));
        text_editor_->setText(text_before_edit_);
        text_editor_->show();
        text_editor_->setFocus();
    } else {
        memo_editor_->BackgroundBitmap = &GetBackBuffer();
        memo_editor_->OnCursorMoved = OnTextEditCursorMoved;
        memo_editor_->SetBuffers(std::move(o->Text), std::move(o->MemoCharFormats), std::move(o->MemoFormats));
        UpdateTextEditor();
        memo_editor_->Init();
        memo_editor_->show();
        memo_editor_->setFocus();
    }
    if (OnActivateTextEdit) OnActivateTextEdit(this);
    Update();
}

void TImageVectorView::EndTextEdit() {
    if (editing_handle_ < 0) return;
    TVectObject& o = *records_[editing_handle_];
    editing_handle_ = -1;
    InvalidateHitBoxes();
    const double zx = ZoomX() / 100.0, zy = ZoomY() / 100.0;
    if (o.Kind == vokText) {
        o.Text = EncodeCodePage(ToWide(text_editor_->text()), TextCodePage());
        o.HasText = true;
        if (!destroying_ && o.AutoSize)
            o.X2 = o.X1 + int(std::trunc(text_editor_->fontMetrics().horizontalAdvance(text_editor_->text()) / zx));
        text_editor_->hide();
    } else {
        memo_editor_->RemoveUnusedFormats();
        if (!destroying_ && o.AutoSize) o.Y2 = o.Y1 + int(std::trunc(memo_editor_->ClientHeight() / zy));
        o.Text = memo_editor_->TakeText();
        o.HasText = true;
        o.MemoCharFormats = memo_editor_->TakeIndexes();
        o.MemoFormats = memo_editor_->TakeFormats();
        memo_editor_->BackgroundBitmap = nullptr;
        memo_editor_->hide();
    }
    if (OnDeactivateTextEdit) OnDeactivateTextEdit(this);
    if (destroying_) return;
    setFocus();
    DoVectorialChanged();
    Update();
}

void TImageVectorView::ConfigureMemo(TRasterTextMemo& memo, const TVectObject& o, double zoom) const {
    memo.Zoom = zoom;
    memo.MarginLeft = o.MemoMarginLeft, memo.MarginTop = o.MemoMarginTop;
    memo.MarginRight = o.MemoMarginRight, memo.MarginBottom = o.MemoMarginBottom;
    memo.Font = ObjectFont(o);
    memo.Font.Height = o.Font ? o.Font->Height : 0;
    memo.TextBackground = {.Color = o.BrushColor, .Style = o.TextBackgroundStyle};
    memo.Alignment = o.TextAlign;
    memo.BoxBrush = {.Color = o.BrushColor, .Style = o.BrushStyle};
    memo.SetUniformFormat(o.UniformFormat);
    memo.AutoSize = o.AutoSize;
    memo.LineSpacing = o.MemoLineSpacing;
    memo.BorderPen = {.Color = o.MemoBorderColor, .Style = o.MemoBorderStyle};
    memo.FixedLineHeight = o.MemoLineHeight;
    memo.CodePage = TextCodePage();
}

void TImageVectorView::UpdateTextEditor() {
    if (editing_handle_ < 0 || !text_editor_) return;
    const TVectObject& o = *records_[editing_handle_];
    const int x1 = BitmapToScreenX(o.X1), y1 = BitmapToScreenY(o.Y1);
    const int x2 = BitmapToScreenX(o.X2), y2 = BitmapToScreenY(o.Y2);
    const double zy = ZoomY() / 100.0;
    if (o.Kind == vokText) {
        text_editor_->setGeometry(x1, y1, std::max(x2 - x1, 1), std::max(y2 - y1, 1));
        TFont font = ObjectFont(o);
        const int height = o.Font ? o.Font->Height : 0;
        font.Height = height == 0 ? y2 - y1 : int(std::trunc(height * zy));
        text_editor_->setFont(ToQFont(font));
        QPalette palette = text_editor_->palette();
        palette.setColor(QPalette::Text, ToQColor(o.PenColor));
        palette.setColor(QPalette::Base, ToQColor(o.BrushStyle != bsSolid ? Background() : o.BrushColor));
        text_editor_->setPalette(palette);
    } else {
        memo_editor_->setGeometry(x1, y1, std::max(x2 - x1 + 1, 1), std::max(y2 - y1 + 1, 1));
        ConfigureMemo(*memo_editor_, o, zy);
        memo_editor_->Update();
    }
}

void TImageVectorView::DoViewChange(int change) {
    TImageView::DoViewChange(change);
    if (editing_handle_ >= 0) UpdateTextEditor();
}

void TImageVectorView::FocusGained() {
    TImageView::FocusGained();
    if (editing_handle_ >= 0) {
        if (records_[editing_handle_]->Kind == vokMemo && memo_editor_->isVisible()) memo_editor_->setFocus();
        if (records_[editing_handle_]->Kind == vokText && text_editor_->isVisible()) text_editor_->setFocus();
    }
    Invalidate();
}

// ==== Keys in the editors ====

void TImageVectorView::TextEditKeyDown(int& key, TShiftState shift) {
    if (OnTextKeyDown) OnTextKeyDown(this, key, shift);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        ResetInteraction();
        DoVectorialChanged();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        text_editor_->setText(text_before_edit_);
        ResetInteraction();
    }
}

void TImageVectorView::MemoEditKeyDown(int& key, TShiftState shift) {
    if (OnTextKeyDown) OnTextKeyDown(this, key, shift);
    if (key == Qt::Key_Escape) {
        key = 0;
        ResetInteraction();
    }
}

void TImageVectorView::TextEditChange() {
    if (editing_handle_ < 0) return;
    TVectObject& o = *records_[editing_handle_];
    if (o.Kind != vokText || !o.AutoSize) return;
    InvalidateHitBoxes();
    const QFontMetrics metrics = text_editor_->fontMetrics();
    const int width = metrics.horizontalAdvance(text_editor_->text());
    text_editor_->resize(width, text_editor_->height());
    o.X2 = o.X1 + int(std::trunc((width + metrics.horizontalAdvance('M')) / (ZoomX() / 100.0)));
    Update();
}

// ==== Memo objects drawn ====

void TImageVectorView::DrawMemo(TVectObject& o, TRasterCanvas& canvas, const TRect& client, double zoom,
                                bool alpha_pass) {
    const bool had_indexes = !o.MemoCharFormats.empty(), had_formats = !o.MemoFormats.empty();
    memo_drawer_.SetBuffers(std::move(o.Text), std::move(o.MemoCharFormats), std::move(o.MemoFormats));
    ConfigureMemo(memo_drawer_, o, zoom);
    memo_drawer_.AlphaPass = alpha_pass;
    memo_drawer_.CollectPlainText = true;
    memo_drawer_.Init();
    memo_drawer_.PaintTo(canvas, client.Left, client.Top, std::abs(o.X2 - o.X1) + 1, std::abs(o.Y2 - o.Y1) + 1);
    o.Text = memo_drawer_.TakeText();
    // A memo stored without formats keeps none: drawing must not change what a file holds.
    std::vector<int32_t> indexes = memo_drawer_.TakeIndexes();
    std::vector<TMemoFormatRecord> formats = memo_drawer_.TakeFormats();
    if (had_indexes) o.MemoCharFormats = std::move(indexes);
    if (had_formats) o.MemoFormats = std::move(formats);
    last_memo_text_ = memo_drawer_.PlainText();
}

}  // namespace reelpost::image
