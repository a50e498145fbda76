#include "app/widgets/format_text_form.h"

#include <QScopedValueRollback>

#include "app/widgets/icons.h"
#include "app/widgets/item_text.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "ui_format_text_form.h"

namespace reelpost::app {

TFormAddFormatText::TFormAddFormatText(QWidget* owner)
    : TUniForm(owner), ui_(std::make_unique<Ui_FormAddFormatText>()) {
    ui_->setupUi(this);
    SetCaption(u"Add Text");
    ui_->BtnOk->SetKind(unicode::bkOK);
    ui_->BtnOk->SetCaption(u"Ok");
    ui_->BtnCancel->SetKind(unicode::bkCancel);
    ui_->BtnBold->setIcon(Icon("bold"));
    ui_->BtnItalic->setIcon(Icon("italic"));
    ui_->ColorFont->SetGlyphType(gtNone);
    ui_->ColorPreview->SetGlyphType(gtNone);
    ui_->CmbFontSize->SetStyle(unicode::csDropDown);
    for (const int size : StandardFontSizes) ui_->CmbFontSize->Items().Add(ToWide(QString::number(size)));
    ui_->Editor->SetWordWrap(false);
    ConnectTools();

    ui_->BtnHorzCenter->SetDown(true);
    AlignAll(taCenter);
    ResetFont();
    ui_->ColorPreview->SetSelectedColor(clWhite);
    OnShow = [this] { ui_->Editor->setFocus(); };
}

TFormAddFormatText::~TFormAddFormatText() { ui_->Editor->OnSelectionChange = nullptr; }

void TFormAddFormatText::ConnectTools() {
    unicode::TUniRichEdit* editor = ui_->Editor;
    const auto tool = [this](auto apply) {
        return [this, apply](auto... arguments) {
            if (!syncing_) apply(arguments...);
        };
    };
    ui_->CmbFontName->OnChange = tool([this] { SetFace(ui_->CmbFontName->FontName()); });
    ui_->CmbFontSize->OnChange = tool([this] {
        if (const int size = TryStrToInt(ToUtf8(ui_->CmbFontSize->Text())).value_or(0); size > 0) SetSize(size);
    });
    ui_->ColorFont->OnColorSelected = tool([this](TColor color) { SetColor(color); });
    ui_->BtnBold->OnClick = tool([this] { SetStyle(fsBold, ui_->BtnBold->Down()); });
    ui_->BtnItalic->OnClick = tool([this] { SetStyle(fsItalic, ui_->BtnItalic->Down()); });
    ui_->ColorPreview->OnColorSelected = [=](TColor color) {
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, ToQColor(color == clDefault ? clWhite : color));
        editor->setPalette(palette);
    };
    for (const auto& [button, icon, alignment] : {std::tuple{ui_->BtnHorzLeft, "align-left", taLeftJustify},
                                                  {ui_->BtnHorzCenter, "align-center", taCenter},
                                                  {ui_->BtnHorzRight, "align-right", taRightJustify}}) {
        button->setIcon(Icon(icon));
        button->OnClick = std::bind_front(&TFormAddFormatText::AlignAll, this, alignment);
    }
    editor->OnSelectionChange = tool([this] { ShowAttributes(); });
}

void TFormAddFormatText::ResetFont() {
    SetFace(u"Arial");
    SetSize(18);
    SetColor(clBlack);
    ShowAttributes();
}

bool TFormAddFormatText::HasSelection() const { return ui_->Editor->SelLength() > 0; }

TFont TFormAddFormatText::CurrentAttributes() const {
    return HasSelection() ? ui_->Editor->SelAttributes() : ui_->Editor->DefAttributes();
}

void TFormAddFormatText::ChangeDefault(const std::function<void(TFont&)>& change) {
    TFont font = CurrentAttributes();
    change(font);
    ui_->Editor->SetDefAttributes(font);
}

void TFormAddFormatText::SetFace(const std::u16string& face) {
    HasSelection() ? ui_->Editor->SetSelName(face) : ChangeDefault([&](TFont& font) { font.Name = face; });
}

void TFormAddFormatText::SetSize(int points) {
    points = std::min(points, unicode::TUniRichEdit::kMaxPointSize);
    HasSelection() ? ui_->Editor->SetSelSize(points) : ChangeDefault([&](TFont& font) { font.SetSize(points); });
}

void TFormAddFormatText::SetColor(TColor color) {
    HasSelection() ? ui_->Editor->SetSelColor(color) : ChangeDefault([&](TFont& font) { font.Color = color; });
}

void TFormAddFormatText::SetStyle(TFontStyle style, bool on) {
    HasSelection() ? ui_->Editor->SetSelStyle(style, on)
                   : ChangeDefault([&](TFont& font) { font.Style.Set(style, on); });
}

void TFormAddFormatText::ShowAttributes() {
    const QScopedValueRollback syncing(syncing_, true);
    const TFont font = ui_->Editor->SelAttributes();
    ui_->BtnBold->SetDown(font.Style.Has(fsBold));
    ui_->BtnItalic->SetDown(font.Style.Has(fsItalic));
    ui_->CmbFontName->SetItemIndex(std::max(0, ui_->CmbFontName->findText(ToQString(font.Name), Qt::MatchFixedString)));
    ui_->CmbFontSize->SetText(ToWide(QString::number(font.Size())));
    ui_->ColorFont->SetSelectedColor(font.Color);
}

void TFormAddFormatText::AlignAll(TAlignment alignment) {
    const QTextCursor selection = ui_->Editor->textCursor();
    ui_->Editor->selectAll();
    ui_->Editor->SetParagraphAlignment(alignment);
    ui_->Editor->setTextCursor(selection);
}

void TFormAddFormatText::LoadXml(std::u16string_view xml) {
    ParseXmlIntoEditor(xml, *ui_->Editor);
    ui_->Editor->document()->clearUndoRedoStacks();
    ShowAttributes();
}

std::optional<std::u16string> TFormAddFormatText::GetXml() {
    try {
        return BuildXml(*ui_->Editor);
    } catch (const std::exception& error) {
        MessageDlg(u"Error: " + ToUtf16(error.what()), mtError);
        return std::nullopt;
    }
}

}  // namespace reelpost::app
