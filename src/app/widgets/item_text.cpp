#include "app/widgets/item_text.h"

#include <QTextBlock>

#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/base/xml_document.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {

namespace {

struct TTextAttrRecord {
    std::u16string face;
    int size;
    TColor color;
    bool bold, italic;

    bool operator==(const TTextAttrRecord&) const = default;
};

TTextAttrRecord AttributesOf(const TFont& font) {
    return {font.Name, font.Size(), ColorToRGB(font.Color), font.Style.Has(fsBold), font.Style.Has(fsItalic)};
}

XmlNode& AddRun(XmlNode& line, const TTextAttrRecord& attributes) {
    XmlNode& run = line.AddChild("font");
    run.SetString("name", ToUtf8(attributes.face));
    run.SetInt("size", attributes.size);
    run.SetInt("color", attributes.color);
    run.SetString("bold", attributes.bold ? "True" : "False");
    run.SetString("italic", attributes.italic ? "True" : "False");
    return run;
}

QTextCharFormat FormatOf(const XmlNode& run, QTextCharFormat format) {
    if (run.Has("name")) format.setFontFamilies({ToQString(run.GetString("name"))});
    if (const int size = TryStrToInt(run.GetString("size", "")).value_or(0); size > 0)
        format.setFontPointSize(std::min(size, unicode::TUniRichEdit::kMaxPointSize));
    if (const auto color = TryStrToInt(run.GetString("color", ""))) format.setForeground(ToQColor(*color));
    format.setFontWeight(run.GetBool("bold", false) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.GetBool("italic", false));
    return format;
}

}  // namespace

void ParseXmlIntoEditor(std::u16string_view xml, unicode::TUniRichEdit& editor) {
    const QTextCharFormat plain = editor.currentCharFormat();
    QTextCursor cursor(editor.document());
    const auto clear = [&] {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        editor.setCurrentCharFormat(plain);
    };
    clear();
    try {
        const XmlNode root = ParseXml(ToUtf8(xml));
        if (!SameText(root.Name(), "itemtext")) return;
        for (const XmlNode& line : root.Children()) {
            for (const XmlNode& run : line.Children()) cursor.insertText(ToQString(run.Text()), FormatOf(run, plain));
            // A final empty line counts only with a break behind it.
            if (&line != &root.Children().back() || cursor.atBlockStart()) cursor.insertBlock();
        }
    } catch (const EXmlError&) {
        clear();
    } catch (const EOutOfResources&) {
        // A text of little but markup, which no editor writes.
        clear();
    }
}

std::u16string BuildXml(unicode::TUniRichEdit& editor) {
    XmlNode root("itemtext");
    for (int number = 0; number < editor.Lines().GetCount(); ++number) {
        XmlNode& line = root.AddChild("line");
        XmlNode* run = nullptr;
        TTextAttrRecord current{};
        for (auto piece = editor.document()->findBlockByNumber(number).begin(); !piece.atEnd(); ++piece) {
            const TTextAttrRecord attributes = AttributesOf(editor.FontOf(piece.fragment().charFormat()));
            if (run == nullptr || attributes != current) run = &AddRun(line, current = attributes);
            run->SetText(run->Text() + piece.fragment().text().toStdString());
        }
    }
    return ToUtf16(FormatXml(root, {.declaration = false, .indent = false}));
}

}  // namespace reelpost::app
