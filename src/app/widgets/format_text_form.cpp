#include "app/widgets/format_text_form.h"

#include <QScopedValueRollback>

#include "app/widgets/icons.h"
#include "app/widgets/item_text.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "ui_format_text_form.h"

namespace reelpost::app {

namespace {

void SetEditorColor(QWidget& editor, QPalette::ColorRole role, TColor color) {
    QPalette palette = editor.palette();
    palette.setColor(role, ToQColor(color));
    editor.setPalette(palette);
}

}  // namespace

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
    ui_->CmbFontName->OnChange = tool([=, this] { editor->SetSelName(ui_->CmbFontName->FontName()); });
    ui_->CmbFontSize->OnChange = tool([=, this] {
        const int size = TryStrToInt(ToUtf8(ui_->CmbFontSize->Text())).value_or(0);
        const QScopedValueRollback typing(syncing_, true);
        if (size > 0) editor->SetSelSize(size);
    });
    ui_->ColorFont->OnColorSelected = tool([=](TColor color) { editor->SetSelColor(color); });
    ui_->BtnBold->OnClick = tool([=, this] { editor->SetSelStyle(fsBold, ui_->BtnBold->Down()); });
    ui_->BtnItalic->OnClick = tool([=, this] { editor->SetSelStyle(fsItalic, ui_->BtnItalic->Down()); });
    ui_->ColorPreview->OnColorSelected = [=](TColor color) {
        SetEditorColor(*editor, QPalette::Base, color == clDefault ? clWhite : color);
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
    // Text falls back on the widget's own font and colour whenever the editor is emptied.
    ui_->Editor->setFont(QFont("Arial", 18));
    SetEditorColor(*ui_->Editor, QPalette::Text, clBlack);
    ui_->Editor->SetSelName(u"Arial");
    ui_->Editor->SetSelSize(18);
    ui_->Editor->SetSelColor(clBlack);
    ShowAttributes();
}

TFont TFormAddFormatText::CurrentAttributes() const { return ui_->Editor->SelAttributes(); }

void TFormAddFormatText::ShowAttributes() {
    const QScopedValueRollback syncing(syncing_, true);
    const TFont font = CurrentAttributes();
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
