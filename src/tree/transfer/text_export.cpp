#include "platform/base/text.h"
#include "tree/transfer/export_table.h"

namespace reelpost::tree {

namespace {

template <typename Char>
class TextWriter {
public:
    using String = std::basic_string<Char>;

    TextWriter(const ExportTable& table, Char separator) : table_(table), separator_(separator) {
        if (!table.HasColumns()) return;
        quote_triggers_ += separator;
        // In wide text, a quotation mark alone is left as it stands.
        if (kNarrow) quote_triggers_ += '"';
    }

    String Write() {
        if (table_.HasColumns()) WriteCaptions();
        table_.ForEachRow([this](PLazyNode node, int level) { WriteRow(node, level); });
        return std::move(out_);
    }

private:
    static constexpr bool kNarrow = std::is_same_v<Char, char>;

    void WriteCaptions() {
        for (const ExportColumn& column : table_.Columns()) {
            WriteField(column.caption);
            if (!IsLast(column)) out_.append(1 + (column.is_main ? table_.DeepestLevel() : 0), separator_);
        }
        out_ += {'\r', '\n'};
    }

    void WriteRow(PLazyNode node, int level) {
        for (const ExportColumn& column : table_.Columns()) {
            if (column.is_main) out_.append(level, separator_);
            WriteField(table_.Tree().CellText(node, column.index));
            if (column.is_main && table_.HasColumns()) {
                out_.append(std::max(0, table_.DeepestLevel() - level), separator_);
            }
            if (!IsLast(column)) out_ += separator_;
        }
        out_ += {'\r', '\n'};
    }

    void WriteField(const std::u16string& wide) {
        const String text = Encode(wide);
        const bool quoted = text.find_first_of(quote_triggers_) != String::npos;
        if (quoted) out_ += '"';
        for (Char unit : text) out_.append(quoted && unit == '"' ? 2 : 1, unit);
        if (quoted) out_ += '"';
    }

    static String Encode(const std::u16string& text) {
        if constexpr (kNarrow) {
            return ToUtf8(text);
        } else {
            return text;
        }
    }

    bool IsLast(const ExportColumn& column) const { return &column == &table_.Columns().back(); }

    const ExportTable& table_;
    Char separator_;
    String quote_triggers_{'\r', '\n'};
    String out_;
};

}  // namespace

std::string ToSeparatedText(const ExportTable& table, char separator) { return TextWriter(table, separator).Write(); }

std::u16string ToSeparatedText(const ExportTable& table, char16_t separator) {
    return TextWriter(table, separator).Write();
}

}  // namespace reelpost::tree
