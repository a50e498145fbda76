#include "platform/base/text.h"
#include "tree/header/header.h"
#include "tree/transfer/export_table.h"

namespace reelpost::tree {

namespace {

using std::to_string;

constexpr int kTwipsPerInch = 1440;
constexpr std::pair<TFontStyle, std::string_view> kStyleWords[] = {
    {fsUnderline, "\\ul"}, {fsItalic, "\\i"}, {fsBold, "\\b"}};

/// With a question mark for readers that know no Unicode.
std::string UnitWord(char16_t unit) { return "\\u" + to_string(static_cast<int16_t>(unit)) + "\\'3f"; }

std::string FontTableName(std::u16string_view name) {
    std::string text;
    for (char16_t unit : name) {
        const bool plain = unit >= ' ' && unit <= '~' && std::u16string_view(u"\\{};").find(unit) == name.npos;
        text += plain ? std::string(1, static_cast<char>(unit)) : UnitWord(unit);
    }
    return text;
}

/// Appends an entry that the table lacks.
template <typename T>
int Intern(std::vector<T>& table, const T& entry, auto same) {
    const size_t index =
        std::ranges::find_if(table, [&](const T& other) { return same(other, entry); }) - table.begin();
    if (index == table.size()) table.push_back(entry);
    return index;
}

class RtfWriter {
public:
    explicit RtfWriter(const ExportTable& table) : table_(table), tree_(table.Tree()) {}

    std::string Write() {
        WriteCellEdges();
        if (table_.HasColumns()) WriteCaptions();
        table_.ForEachRow([this](PLazyNode node, int level) { WriteRow(node, level); });
        return R"({\rtf1\ansi\ansicpg1252\deff0\deflang1043)" + FontTable() + ColorTable() + body_ + "\\pard\\par}";
    }

private:
    void WriteCellEdges() {
        body_ += R"(\uc1\trowd\trgaph70)";
        int64_t edge = 0;
        for (const ExportColumn& column : table_.Columns()) {
            edge += column.width;
            body_ += "\\cellx" + to_string(Round(static_cast<double>(edge) * kTwipsPerInch / kPixelsPerInch));
        }
    }

    void WriteCaptions() {
        body_ += "\\pard\\intbl";
        for (const ExportColumn& column : table_.Columns()) {
            WriteAlignment(column);
            WriteRun(column.caption, tree_.Header().Font());
            body_ += "\\cell";
        }
        body_ += "\\row";
    }

    void WriteRow(PLazyNode node, int level) {
        for (const ExportColumn& column : table_.Columns()) {
            const std::u16string text = tree_.CellText(node, column.index);
            body_ += "\\pard\\intbl";
            WriteAlignment(column);
            if (column.is_main && level > 0) {
                for (int i = 0; i < level; ++i) body_ += "\\tab";
                body_ += ' ';
            }
            WriteRun(text, table_.CellFont(node, column.index));
            body_ += "\\cell";
        }
        body_ += "\\row";
    }

    void WriteAlignment(const ExportColumn& column) {
        if (column.alignment == taRightJustify) body_ += "\\qr";
        if (column.alignment == taCenter) body_ += "\\qc";
    }

    void WriteRun(const std::u16string& text, const TFont& font) {
        if (text.empty()) return;
        const auto same_name = [](std::u16string_view a, std::u16string_view b) { return SameText(a, b); };
        WriteStyles(font, "");
        WriteIfChanged("\\f", font_, Intern(fonts_, ExportTable::FamilyOf(font), same_name));
        // Colour 0 is the reader's own.
        WriteIfChanged("\\cf", color_, Intern(colors_, font.Color, std::equal_to()) + 1);
        WriteIfChanged("\\fs", half_points_, 2 * font.Size());
        body_ += ' ';
        for (char16_t unit : text) body_ += UnitWord(unit);
        WriteStyles(font, "0");
    }

    void WriteStyles(const TFont& font, std::string_view suffix) {
        for (const auto& [style, word] : kStyleWords) {
            if (font.Style.Has(style)) body_.append(word).append(suffix);
        }
    }

    void WriteIfChanged(std::string_view word, std::optional<int>& current, int value) {
        if (std::exchange(current, value) != value) body_.append(word).append(to_string(value));
    }

    std::string FontTable() const {
        std::string table = "{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i)
            table += "{\\f" + to_string(i) + ' ' + FontTableName(fonts_[i]) + ";}";
        return table + '}';
    }

    std::string ColorTable() const {
        std::string table = "{\\colortbl;";
        for (TColor color : colors_) {
            const TColor rgb = ColorToRGB(color);
            table += "\\red" + to_string(GetRValue(rgb)) + "\\green" + to_string(GetGValue(rgb)) + "\\blue" +
                     to_string(GetBValue(rgb)) + ';';
        }
        return table + '}';
    }

    const ExportTable& table_;
    TCustomLazyStringTree& tree_;
    std::string body_;
    std::vector<std::u16string> fonts_;
    std::vector<TColor> colors_;
    std::optional<int> font_, color_, half_points_;
};

}  // namespace

std::string ToRtf(const ExportTable& table) { return RtfWriter(table).Write(); }

}  // namespace reelpost::tree
