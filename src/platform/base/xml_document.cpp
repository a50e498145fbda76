#include "platform/base/xml_document.h"

#include <charconv>
#include <pugixml.hpp>

#include "platform/base/atomic_file.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

namespace {

constexpr int kMaxDepth = 1000;
constexpr size_t kMaxAttributes = 1000;

// References are resolved here, because pugixml would end the text at "&#0;" and let unknown ones pass.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_eol | pugi::parse_wconv_attribute | pugi::parse_ws_pcdata | pugi::parse_fragment;

struct Entity {
    std::string_view name;
    char character;
};
constexpr Entity kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

[[noreturn]] void Malformed(const std::string& reason) { throw EXmlError("The XML is not well-formed: " + reason); }

/// Reads what pugixml leaves of a document: references, and the characters that a document may hold.
class ContentReader {
public:
    explicit ContentReader(XmlCharacters allowed) : allowed_(allowed) {}

    void ReadContent(pugi::xml_node source, XmlNode& node, int depth) const {
        if (depth > kMaxDepth) Malformed("elements are nested too deeply");
        const bool has_markup =
            source.find_child([](pugi::xml_node child) { return child.type() != pugi::node_pcdata; });
        std::string text;
        for (pugi::xml_node child : source.children()) {
            if (child.type() == pugi::node_element) {
                XmlNode& element = node.AddChild(Checked(child.name()));
                ReadAttributes(child, element);
                ReadContent(child, element, depth + 1);
            } else if (child.type() == pugi::node_cdata) {
                text += Checked(child.value());
            } else if (!has_markup || !Trim(child.value()).empty()) {
                text += Unescape(child.value());
            }
        }
        node.SetText(std::move(text));
    }

private:
    char32_t ResolveReference(std::string_view name) const {
        for (const Entity& entity : kEntities) {
            if (entity.name == name) return entity.character;
        }
        if (name.starts_with('#')) {
            const bool hexadecimal = name.starts_with("#x");
            const char* last = name.data() + name.size();
            uint32_t code;
            const auto [end, error] = std::from_chars(name.data() + 1 + hexadecimal, last, code, hexadecimal ? 16 : 10);
            if (error == std::errc() && end == last && code <= 0x10FFFF) return CheckedCharacter(code);
        }
        Malformed("unknown entity \"&" + std::string(name.substr(0, 32)) + ";\"");
    }

    char32_t CheckedCharacter(char32_t character) const {
        if (allowed_ == XmlCharacters::kXml10 && !IsXmlCharacter(character))
            Malformed("the character U+" + IntToHex(character, 4) + " is not allowed");
        return character;
    }

    std::string_view Checked(std::string_view text) const {
        if (!IsValidUtf8(text)) Malformed("invalid character encoding");
        if (allowed_ != XmlCharacters::kXml10) return text;
        // Valid UTF-8 holds no surrogates, so only single bytes and U+FFFE and U+FFFF can be wrong.
        for (char c : text) CheckedCharacter(static_cast<uint8_t>(c) < 0x20 ? c : ' ');
        for (std::string_view never : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
            if (text.find(never) != std::string_view::npos) CheckedCharacter(0xFFFE);
        }
        return text;
    }

    std::string Unescape(std::string_view raw) const {
        std::string text;
        Checked(raw);
        for (size_t start; (start = raw.find('&')) != std::string_view::npos;) {
            const size_t end = raw.find(';', start);
            if (end == std::string_view::npos) Malformed("\"&\" does not begin a reference");
            text += raw.substr(0, start);
            AppendUtf8(text, ResolveReference(raw.substr(start + 1, end - start - 1)));
            raw.remove_prefix(end + 1);
        }
        text += raw;
        return text;
    }

    void ReadAttributes(pugi::xml_node source, XmlNode& node) const {
        for (pugi::xml_attribute attribute : source.attributes()) {
            if (node.Has(Checked(attribute.name()))) Malformed(std::string("repeated attribute ") + attribute.name());
            if (node.Attributes().size() == kMaxAttributes) Malformed("too many attributes");
            node.SetString(attribute.name(), Unescape(attribute.value()));
        }
    }

    XmlCharacters allowed_;
};

enum class Context { kText, kAttribute };

void AppendEscaped(std::string& out, std::string_view text, Context context) {
    const bool in_attribute = context == Context::kAttribute;
    for (char c : text) {
        const bool is_control = static_cast<uint8_t>(c) < ' ';
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"' && in_attribute) {
            out += "&quot;";
        } else if (is_control && (in_attribute || (c != '\n' && c != '\t'))) {
            out.append("&#").append(std::to_string(c)).append(";");
        } else {
            out += c;
        }
    }
}

/// What a section cannot hold (its own terminator, and characters that a parser would change) goes between sections.
void AppendCData(std::string& out, std::string_view text) {
    out += "<![CDATA[";
    for (char c : text) {
        const bool needs_reference = static_cast<uint8_t>(c) < ' ' && c != '\n' && c != '\t';
        if (needs_reference || (c == '>' && out.ends_with("]]"))) {
            out.append("]]>&#").append(std::to_string(c)).append(";<![CDATA[");
        } else {
            out += c;
        }
    }
    out += "]]>";
}

void AppendElement(std::string& out, const XmlNode& node, bool indent, int depth) {
    out.append("<").append(node.Name());
    for (const auto& [name, value] : node.Attributes()) {
        out.append(" ").append(name).append("=\"");
        AppendEscaped(out, value, Context::kAttribute);
        out += '"';
    }
    if (node.Text().empty() && node.Children().empty()) {
        out += "/>";
        return;
    }
    out += '>';
    if (node.WritesCData()) {
        AppendCData(out, node.Text());
    } else {
        AppendEscaped(out, node.Text(), Context::kText);
    }
    indent = indent && node.Text().empty();
    for (const XmlNode& child : node.Children()) {
        if (indent) out.append("\n").append(2 * (depth + 1), ' ');
        AppendElement(out, child, indent, depth + 1);
    }
    if (indent) out.append("\n").append(2 * depth, ' ');
    out.append("</").append(node.Name()).append(">");
}

/// Where a parser stopped, as an editor shows it. Only UTF-8 is read in place; the offset into another encoding's
/// conversion says nothing of lines.
std::string PlaceOf(std::string_view bytes, const pugi::xml_parse_result& result) {
    const std::string offset = "offset " + std::to_string(result.offset);
    if (result.encoding != pugi::encoding_utf8 || result.offset < 0 || size_t(result.offset) > bytes.size())
        return offset;
    const std::string_view before = bytes.substr(0, result.offset);
    // A byte order mark is not shown as a character of the first line.
    size_t line_start = before.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    int64_t line = 1;
    for (size_t at = line_start; at < before.size(); ++at) {
        // A line ends in a line feed, or in a carriage return that no line feed follows.
        const bool ends =
            before[at] == '\n' || (before[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'));
        if (ends) ++line, line_start = at + 1;
    }
    // Columns count characters, not the bytes of their UTF-8 sequences.
    const auto column = std::ranges::count_if(before.substr(line_start), [](char c) { return (c & 0xC0) != 0x80; }) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + offset + ")";
}

}  // namespace

bool IsXmlCharacter(char32_t character) {
    if (character < 0x20) return character == '\t' || character == '\n' || character == '\r';
    return (character < 0xD800 || character > 0xDFFF) && character != 0xFFFE && character != 0xFFFF &&
           character <= 0x10FFFF;
}

XmlNode ParseXml(std::string_view bytes, XmlCharacters allowed) {
    pugi::xml_document source;
    const pugi::xml_parse_result result = source.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    if (!result) Malformed(result.description() + (" at " + PlaceOf(bytes, result)));

    XmlNode document("");
    ContentReader(allowed).ReadContent(source, document, 0);
    if (document.Children().size() != 1 || !document.Text().empty())
        Malformed("there must be exactly one root element");
    return std::move(document.Children().front());
}

XmlNode LoadXmlFile(const Path& path) { return ParseXml(AsText(ReadFileBytes(path))); }

std::string FormatXml(const XmlNode& root, XmlFormat format) {
    std::string out = format.declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    AppendElement(out, root, format.indent, 0);
    if (format.indent) out += '\n';
    return out;
}

void SaveXmlFile(const XmlNode& root, const Path& path, XmlFormat format) {
    WriteFileAtomically(path, AsBytes(FormatXml(root, format)));
}

}  // namespace reelpost::inline platform
