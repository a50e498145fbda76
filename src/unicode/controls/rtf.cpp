#include "unicode/controls/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <map>

#include "platform/base/code_page.h"
#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/graphics/qt_bridge.h"
#include "unicode/text/encodings.h"

namespace reelpost::unicode {

namespace {

constexpr std::pair<std::string_view, Qt::AlignmentFlag> kAlignments[] = {
    {"ql", Qt::AlignLeft}, {"qc", Qt::AlignHCenter}, {"qr", Qt::AlignRight}, {"qj", Qt::AlignJustify}};

constexpr std::pair<std::string_view, char16_t> kNamedCharacters[] = {
    {"tab", u'\t'},        {"endash", u'\u2013'},    {"emdash", u'\u2014'},    {"lquote", u'\u2018'},
    {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"bullet", u'\u2022'}};

/// The code page of the bytes in a font, by the font's character set.
constexpr std::pair<int, int> kCharsetCodePages[] = {{128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253},
                                                     {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
                                                     {204, 1251}, {222, 874},  {238, 1250}};

std::string Escaped(const QString& text) {
    std::string out;
    for (QChar unit : text) {
        const char16_t c = unit.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') out += '\\';
        out += c == u'\t'              ? "\\tab "
               : c >= u' ' && c < 0x80 ? std::string(1, c)
                                       : "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
    return out;
}

class RtfWriter {
public:
    std::string Write(const QTextDocument& document) {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            body_ += "\\pard";
            for (const auto& [word, alignment] : kAlignments) {
                if (block.blockFormat().alignment() & alignment) body_.append("\\").append(word);
            }
            for (auto part = block.begin(); !part.atEnd(); ++part) WriteRun(part.fragment(), document.defaultFont());
            body_ += "\\par\r\n";
        }
        std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < faces_.size(); ++i)
            head += "{\\f" + std::to_string(i) + "\\fnil " + Escaped(faces_[i]) + ";}";
        head += "}{\\colortbl;";
        for (const QColor& color : colors_)
            head += QString("\\red%1\\green%2\\blue%3;")
                        .arg(color.red())
                        .arg(color.green())
                        .arg(color.blue())
                        .toStdString();
        return head + "}\r\n" + body_ + "}";
    }

private:
    template <typename T>
    static std::string Number(QList<T>& table, const T& entry, int first) {
        if (!table.contains(entry)) table << entry;
        return std::to_string(table.indexOf(entry) + first);
    }

    void WriteRun(const QTextFragment& run, const QFont& default_font) {
        const QTextCharFormat format = run.charFormat();
        const QFont font = format.font().resolve(default_font);
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : ToFont(font).Size();
        body_ += "{\\f" + Number(faces_, font.family(), 0) + "\\fs" + std::to_string(Round(2 * points));
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            body_ += "\\cf" + Number(colors_, format.foreground().color(), 1);
        body_.append(font.bold() ? "\\b" : "")
            .append(font.italic() ? "\\i" : "")
            .append(font.underline() ? "\\ul" : "")
            .append(font.strikeOut() ? "\\strike" : "");
        body_ += " " + Escaped(run.text()) + "}";
    }

    std::string body_;
    QList<QString> faces_;
    QList<QColor> colors_;
};

class RtfReader {
public:
    RtfReader(std::string_view source, QTextDocument& document) : source_(source), cursor_(&document) {}

    void Read() {
        while (!source_.empty() && !groups_.empty()) {
            const char c = Take();
            if (c == '\\') {
                ReadControl();
            } else if (c == '{' || c == '}') {
                Flush();
                if (groups_.size() > kMaxNesting) throw EReadError("The rich text is nested too deeply");
                c == '{' ? groups_.push_back(groups_.back()) : groups_.pop_back();
            } else if (c != '\r' && c != '\n' && c != '\0') {
                AddByte(c);
            }
        }
        if (!groups_.empty()) Flush();
    }

private:
    static constexpr size_t kMaxNesting = 1000;
    enum class Destination { kText, kFonts, kColors, kSkipped };

    struct Group {
        Destination destination = Destination::kText;
        QTextCharFormat format;
        Qt::Alignment alignment = Qt::AlignLeft;
        /// How many bytes stand in for a Unicode character, for readers that do not know those.
        int substitutes = 1;
        int font = 0;
    };

    char Take() {
        const char c = source_.empty() ? '\0' : source_.front();
        source_.remove_prefix(!source_.empty());
        return c;
    }

    std::string_view TakeAll(std::string_view characters) {
        const std::string_view run = source_.substr(0, source_.find_first_not_of(characters));
        source_.remove_prefix(run.size());
        return run;
    }

    void ReadControl() {
        const std::string_view word = TakeAll("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        if (word.empty()) return ReadSymbol(Take());
        const std::optional<int> value = TryStrToInt(TakeAll("-0123456789"));
        if (source_.starts_with(' ')) Take();
        Flush();
        if (!ApplyFormat(word, value.value_or(1))) ApplyStructure(word, value.value_or(0));
    }

    void ReadSymbol(char symbol) {
        if (symbol == '\'') return AddByte(TryStrToInt(std::string{'$', Take(), Take()}).value_or('?'));
        if (symbol == '\\' || symbol == '{' || symbol == '}') return AddByte(symbol);
        Flush();
        if (symbol == '*') groups_.back().destination = Destination::kSkipped;
        if (symbol == '~') AddText(u"\u00A0");
        if (symbol == '\r' || symbol == '\n') EndParagraph();
    }

    bool ApplyFormat(std::string_view word, int value) {
        QTextCharFormat& format = groups_.back().format;
        if (word == "b") {
            format.setFontWeight(value != 0 ? QFont::Bold : QFont::Normal);
        } else if (word == "i") {
            format.setFontItalic(value != 0);
        } else if (word == "ul" || word == "ulnone") {
            format.setFontUnderline(word == "ul" && value != 0);
        } else if (word == "strike") {
            format.setFontStrikeOut(value != 0);
        } else if (word == "fs") {
            format.setFontPointSize(std::clamp(value, 2, 3276) / 2.0);
        } else if (word == "cf") {
            value > 0 && value < colors_.size() ? format.setForeground(colors_[value]) : format.clearForeground();
        } else if (word == "f") {
            groups_.back().font = value;
            if (faces_.contains(value)) format.setFontFamilies({faces_[value]});
        } else if (word == "plain") {
            format = {};
        } else {
            return false;
        }
        return true;
    }

    void ApplyStructure(std::string_view word, int value) {
        Group& group = groups_.back();
        for (const auto& [name, alignment] : kAlignments) {
            if (word == name) group.alignment = alignment;
        }
        if (word == "pard") group.alignment = Qt::AlignLeft;
        if (word == "par" || word == "line") EndParagraph();
        for (const auto& [name, character] : kNamedCharacters) {
            if (word == name) AddText({&character, 1});
        }
        for (const auto& [charset, code_page] : kCharsetCodePages) {
            if (word == "fcharset" && value == charset) font_code_pages_[group.font] = code_page;
        }
        if (word == "bin") source_.remove_prefix(std::min<size_t>(std::max(value, 0), source_.size()));
        if (word == "ansicpg") code_page_ = value;
        if (word == "uc") group.substitutes = value;
        if (word == "u") {
            AddText(std::u16string(1, static_cast<char16_t>(value)));
            bytes_to_skip_ = group.substitutes;
        }
        if (word == "red") color_.setRed(value & 0xFF);
        if (word == "green") color_.setGreen(value & 0xFF);
        if (word == "blue") color_.setBlue(value & 0xFF);
        if (word == "fonttbl") group.destination = Destination::kFonts;
        if (word == "colortbl") group.destination = Destination::kColors;
        for (std::string_view unshown : {"stylesheet", "info", "pict", "header", "footer", "object"}) {
            if (word == unshown) group.destination = Destination::kSkipped;
        }
    }

    /// Bytes are gathered, since a character of the code page may take two.
    void AddByte(char byte) { bytes_to_skip_ > 0 ? void(--bytes_to_skip_) : bytes_.push_back(byte); }

    void Flush() {
        if (bytes_.empty()) return;
        const auto own = font_code_pages_.find(groups_.back().font);
        AddText(AnsiToWide(std::exchange(bytes_, {}), own != font_code_pages_.end() ? own->second : code_page_));
    }

    void AddText(std::u16string_view text) {
        const Group& group = groups_.back();
        if (group.destination == Destination::kFonts) faces_[group.font] += ToQString(text).remove(';');
        if (group.destination == Destination::kColors)
            colors_.insert(colors_.size(), std::ranges::count(text, u';'), color_);
        if (group.destination != Destination::kText) return;
        OpenParagraph();
        cursor_.insertText(ToQString(text), group.format);
    }

    /// A paragraph mark ends a paragraph, so the last one begins no other.
    void OpenParagraph() {
        if (std::exchange(paragraph_ended_, false)) cursor_.insertBlock();
        QTextBlockFormat format;
        format.setAlignment(groups_.back().alignment);
        cursor_.setBlockFormat(format);
    }

    void EndParagraph() {
        if (groups_.back().destination != Destination::kText) return;
        OpenParagraph();
        paragraph_ended_ = true;
    }

    std::string_view source_;
    QTextCursor cursor_;
    std::vector<Group> groups_{1};
    std::string bytes_;
    int bytes_to_skip_ = 0;
    int code_page_ = kWindows1252;
    bool paragraph_ended_ = false;
    std::map<int, QString> faces_;
    std::map<int, int> font_code_pages_;
    QList<QColor> colors_;
    QColor color_{0, 0, 0};
};

}  // namespace

std::string WriteRtf(const QTextDocument& document) { return RtfWriter().Write(document); }

void ReadRtf(std::string_view bytes, QTextDocument& document) {
    if (!bytes.starts_with("{\\rtf")) return document.setPlainText(ToQString(bytes));
    // Read aside first, so that a failure leaves the document alone.
    QTextDocument trial;
    RtfReader(bytes.substr(1), trial).Read();
    document.clear();
    RtfReader(bytes.substr(1), document).Read();
}

}  // namespace reelpost::unicode
