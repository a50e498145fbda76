#include "platform/base/number_text.h"
#include "tree/header/header.h"
#include "tree/transfer/clipboard_text.h"
#include "tree/transfer/export_table.h"

namespace reelpost::tree {

namespace {

using std::to_string;

std::string Escaped(std::u16string_view text) {
    std::string html;
    for (char byte : WideToUtf8(text)) {
        switch (byte) {
            case '&': html += "&amp;"; break;
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '"': html += "&quot;"; break;
            default: html += byte;
        }
    }
    return html;
}

/// Safe within either kind of quotes, in a style sheet and in an attribute.
std::string StyleEscaped(std::u16string_view text) {
    std::string style;
    for (char byte : WideToUtf8(text)) {
        const bool special = std::string_view("\"'\\<>&\r\n").find(byte) != std::string_view::npos;
        style += special ? '\\' + IntToHex(byte, 6) + ' ' : std::string(1, byte);
    }
    return style;
}

std::string ColorText(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return '#' + IntToHex(GetRValue(rgb), 2) + IntToHex(GetGValue(rgb), 2) + IntToHex(GetBValue(rgb), 2);
}

std::string FontStyle(const TFont& font, char quote) {
    std::string style = "{font:";
    if (font.Style.Has(fsUnderline)) style += " underline";
    if (font.Style.Has(fsItalic)) style += " italic";
    if (font.Style.Has(fsBold)) style += " bold";
    return style + ' ' + to_string(font.Size()) + "pt " + quote + StyleEscaped(ExportTable::FamilyOf(font)) + quote +
           ";color:" + ColorText(font.Color) + ";}";
}

class HtmlWriter {
public:
    explicit HtmlWriter(const ExportTable& table) : table_(table), tree_(table.Tree()), font_(tree_.Font()) {}

    std::string Write(std::u16string_view caption) {
        WriteStyleSheet();
        WriteTableTag(caption);
        if (table_.HasColumns()) WriteCaptions();
        table_.ForEachRow([this](PLazyNode node, int level) {
            Put(" <tr class=\"default\">\r\n");
            for (const ExportColumn& column : table_.Columns()) WriteCell(node, level, column);
            Put(" </tr>\r\n");
        });
        Put("</table>");
        return std::move(out_);
    }

private:
    void Put(const auto&... pieces) { ((out_ += pieces), ...); }

    std::string Padding() const {
        return "padding-left:" + to_string(tree_.Margin()) + "px;padding-right:" + to_string(tree_.Margin()) + "px;";
    }

    void WriteStyleSheet() {
        const std::string line = tree_.LineStyle() == lsSolid ? "solid;" : "dotted;";
        const bool horizontal = tree_.HasOption(toShowHorzGridLines), vertical = tree_.HasOption(toShowVertGridLines);
        Put("<style type=\"text/css\">\r\n");
        Put(".default", FontStyle(font_, '"'), "\r\n");
        Put(".header", FontStyle(tree_.Header().Font(), '"'), "\r\n");
        Put(".noborder{border-style:",
            horizontal ? line + " border-bottom:1;border-left:0;border-right:0; border-top:0;" : "none;");
        Put(Padding(), "}\r\n");
        Put(".normalborder {border-top:none; border-left:none; ");
        Put("border-right:", vertical ? "1 " + line : "none;", "border-bottom:", horizontal ? "1 " + line : "none;");
        Put(Padding(), "}</style>\r\n");
    }

    void WriteTableTag(std::u16string_view caption) {
        Put("<table class=\"default\" bgcolor=", ColorText(tree_.Color()), ' ');
        if (!caption.empty()) Put("caption=\"", Escaped(caption), '"');
        if (tree_.BorderStyle() != bsNone) Put(" border=\"", to_string(tree_.Bevel().BorderWidth + 1), "\" frame=box");
        Put(" cellspacing=\"0\" cellpadding=", to_string(tree_.Margin()), ">\r\n");
    }

    void WriteCaptions() {
        Put("<tr class=\"header\" style=\"", Padding(), "\">\r\n");
        for (const ExportColumn& column : table_.Columns()) {
            Put("<th height=\"", to_string(tree_.Header().Height()), "px\"");
            WriteFlowAndSpan(column, /*level=*/0);
            Put(" bgcolor=", ColorText(clBtnFace), " width=\"", to_string(column.width), "px\">");
            Put(Escaped(column.caption), "</th>");
        }
        Put("</tr>\r\n");
    }

    void WriteCell(PLazyNode node, int level, const ExportColumn& column) {
        const TFont font = table_.CellFont(node, column.index);
        const std::string height = " height=\"" + to_string(tree_.NodeHeightOf(node)) + "px\"";
        if (column.is_main) WriteIndentation(level, column, height);
        Put(" <td class=\"normalborder\" ");
        if (font != font_) Put(" style=\"", FontStyle(font, '\''), '"');
        Put(height);
        WriteFlowAndSpan(column, level);
        if (column.color) Put(" bgcolor=", ColorText(*column.color));
        Put('>', Escaped(tree_.CellText(node, column.index)), "</td>");
    }

    void WriteIndentation(int level, const ExportColumn& column, const std::string& height) {
        for (int i = 0; i < level; ++i) {
            if (column.color) {
                Put("<td class=\"noborder\" width=\"", to_string(tree_.Indent()), '"', height);
                Put(" bgcolor=", ColorText(*column.color));
            } else {
                Put(" <td", i == 0 ? height : "");
            }
            Put(">&nbsp;</td>");
        }
    }

    void WriteFlowAndSpan(const ExportColumn& column, int level) {
        if (column.right_to_left) Put(" dir=\"rtl\"");
        Put(" align=", column.alignment == taRightJustify ? "right" : column.alignment == taCenter ? "center" : "left");
        const int span = table_.DeepestLevel() - level + 1;
        if (column.is_main && span > 1) Put(" colspan=\"", to_string(span), '"');
    }

    const ExportTable& table_;
    TCustomLazyStringTree& tree_;
    TFont font_;
    std::string out_;
};

}  // namespace

std::string ToHtml(const ExportTable& table, std::u16string_view caption) { return HtmlWriter(table).Write(caption); }

}  // namespace reelpost::tree
