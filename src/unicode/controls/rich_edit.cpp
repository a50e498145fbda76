#include "unicode/controls/rich_edit.h"

#include <QPrinter>

#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/rtf.h"

namespace reelpost::unicode {

namespace {

class TUniRichEditStrings : public TUniMemoStrings {
public:
    explicit TUniRichEditStrings(TUniRichEdit& editor) : TUniMemoStrings(editor), editor_(editor) {}

    std::u16string GetTextStr() const override { return TUniStrings::GetTextStr(); }

    void SetTextStr(std::u16string_view text) override {
        Without(editor_.OnChange, [&] { TUniMemoStrings::SetTextStr(text); });
    }

    void AddStrings(const BasicStrings& strings) override {
        Without(editor_.OnSelectionChange, [&] { TUniMemoStrings::AddStrings(strings); });
    }

    void LoadFromFile(std::u16string_view file_name) override {
        editor_.PlainText ? TUniStrings::LoadFromFile(file_name) : TWideStrings::LoadFromFile(file_name);
    }

    void LoadFromStreamWithBom(TStream& stream, bool detect) override {
        editor_.PlainText ? TUniStrings::LoadFromStreamWithBom(stream, detect)
                          : ReadRtf(AsText(stream.ReadToEnd()), *editor_.document());
    }

    void SaveToStreamWithBom(TStream& stream, bool write_mark) const override {
        editor_.PlainText ? TUniStrings::SaveToStreamWithBom(stream, write_mark)
                          : stream.WriteText(WriteRtf(*editor_.document()));
    }

private:
    static void Without(std::function<void()>& event, const std::function<void()>& work) {
        auto handler = std::exchange(event, nullptr);
        ScopeExit restore([&] { event = std::move(handler); });
        work();
    }

    TUniRichEdit& editor_;
};

}  // namespace

TUniRichEdit::TUniRichEdit(QWidget* parent) : TUniMemo(parent) {
    lines_ = std::make_unique<TUniRichEditStrings>(*this);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TUniRichEdit::FollowSelection);
    connect(this, &QTextEdit::selectionChanged, this, &TUniRichEdit::FollowSelection);
}

// Qt reports one change through either of two signals, or through both.
void TUniRichEdit::FollowSelection() {
    const std::pair selection{textCursor().selectionStart(), textCursor().selectionEnd()};
    if (std::exchange(selection_, selection) != selection) Fire(OnSelectionChange);
}

TFont TUniRichEdit::FontOf(const QTextCharFormat& format) const {
    const QFont face = format.font().resolve(document()->defaultFont());
    TFont font = ToFont(face);
    if (face.pointSize() > 0) font.SetSize(face.pointSize());
    font.Color =
        format.hasProperty(QTextFormat::ForegroundBrush) ? ToColor(format.foreground().color()) : default_color_;
    return font;
}

void TUniRichEdit::SetDefAttributes(const TFont& font) {
    QFont face = ToQFont(font);
    face.setPointSize(std::clamp(font.Size(), 1, kMaxPointSize));
    setFont(face);
    default_color_ = font.Color;
    QPalette colors = palette();
    colors.setColor(QPalette::Text, ToQColor(font.Color));
    setPalette(colors);
}

TFont TUniRichEdit::SelAttributes() const {
    QTextCursor cursor = textCursor();
    // A cursor tells of the character before it.
    if (cursor.hasSelection()) cursor.setPosition(cursor.selectionStart() + 1);
    return FontOf(cursor.charFormat());
}

void TUniRichEdit::SetSelName(std::u16string_view face) { setFontFamily(ToQString(face)); }

void TUniRichEdit::SetSelColor(TColor color) { setTextColor(ToQColor(color)); }

void TUniRichEdit::SetSelStyle(TFontStyle style, bool on) {
    QTextCharFormat change;
    if (style == fsBold) change.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (style == fsItalic) change.setFontItalic(on);
    if (style == fsUnderline) change.setFontUnderline(on);
    if (style == fsStrikeOut) change.setFontStrikeOut(on);
    mergeCurrentCharFormat(change);
}

TAlignment TUniRichEdit::ParagraphAlignment() const {
    return alignment() & Qt::AlignHCenter ? taCenter : alignment() & Qt::AlignRight ? taRightJustify : taLeftJustify;
}

void TUniRichEdit::SetParagraphAlignment(TAlignment value) {
    setAlignment(value == taCenter ? Qt::AlignHCenter : value == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
}

void TUniRichEdit::Print(std::u16string_view document_name, const Path& file) {
    QPrinter printer;
    printer.setDocName(ToQString(document_name));
    if (!file.empty()) printer.setOutputFileName(ToQString(file.string()));
    if (file.empty() && printer.outputFormat() != QPrinter::NativeFormat)
        throw EInvalidOperation("There is no default printer currently selected");
    print(&printer);
    if (printer.printerState() == QPrinter::Error) throw EInOutError("Printing failed");
}

}  // namespace reelpost::unicode
