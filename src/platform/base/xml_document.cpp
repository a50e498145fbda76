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

/// One character of a document in the encoding that the parser found, and the bytes it takes.
struct Character {
    char32_t code;
    size_t size;
};

Character ReadCharacter(std::string_view bytes, size_t at, pugi::xml_encoding encoding) {
    const auto byte = [&](size_t i) -> char32_t { return at + i < bytes.size() ? uint8_t(bytes[at + i]) : 0; };
    const auto unit16 = [&](size_t i) {
        return encoding == pugi::encoding_utf16_le ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
    };
    switch (encoding) {
        case pugi::encoding_latin1: return {byte(0), 1};
        case pugi::encoding_utf16_le:
        case pugi::encoding_utf16_be: {
            const char32_t first = unit16(0), second = unit16(2);
            if (first >= 0xD800 && first < 0xDC00 && second >= 0xDC00 && second < 0xE000)
                return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4};
            return {first, 2};
        }
        case pugi::encoding_utf32_le: return {byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24, 4};
        case pugi::encoding_utf32_be: return {byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), 4};
        default: {
            // A stray byte of UTF-8 counts as a character of its own.
            const char32_t lead = byte(0);
            Character read{lead, 1};
            if (lead < 0xC0) return read;
            const size_t wanted = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            read.code = lead & (0x7F >> wanted);
            while (read.size < wanted && (byte(read.size) & 0xC0) == 0x80)
                read.code = read.code << 6 | (byte(read.size++) & 0x3F);
            return read;
        }
    }
}

size_t Utf8Length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

/// Where a parser stopped, as an editor shows it: lines, characters and bytes of the document as it was given.
std::string PlaceOf(std::string_view bytes, const pugi::xml_parse_result& result) {
    // Other encodings are parsed from a conversion to UTF-8, into which the parser's offset then points.
    const bool in_place = result.encoding == pugi::encoding_utf8;
    const size_t stop = result.offset < 0 ? 0 : size_t(result.offset);
    size_t at = 0, parsed = 0;
    int64_t line = 1, column = 1;
    while (parsed < stop && at < bytes.size()) {
        const Character character = ReadCharacter(bytes, at, result.encoding);
        at += character.size;
        parsed += in_place ? character.size : Utf8Length(character.code);
        // A byte order mark is not shown as a character of the first line.
        if (character.code == 0xFEFF && at == character.size) continue;
        // A line ends in a line feed, or in a carriage return that no line feed follows.
        const bool ends =
            character.code == '\n' ||
            (character.code == '\r' && (at >= bytes.size() || ReadCharacter(bytes, at, result.encoding).code != '\n'));
        if (ends) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (offset " + std::to_string(at) +
           ")";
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
